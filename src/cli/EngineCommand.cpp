// zelny4-cli engine [--port NAME] PARAMETERS: one engine run with the given
// parameter string, its lines on stdout.
#include "cli/Cli.h"
#include "cli/StopOnInterrupt.h"
#include "cli/TerminalDisplay.h"
#include "engine/EngineRun.h"
#include "engine/Switches.h"
#include "serial/Clock.h"

#include <iostream>

namespace zelny::cli {

int runEngine(const std::vector<std::string>& words) {
    const Arguments args = parseArguments(words, {"--port"}, {});
    if (args.positional.empty()) throw UsageError("Polecenie engine wymaga ciągu parametrów.");
    // Words the shell split apart belong to one parameter string.
    std::string parameters;
    for (const std::string& w : args.positional)
        parameters += (parameters.empty() ? "" : " ") + w;

    SwitchSet switches;
    switches.ParseSwitches(parameters);
    const std::string l = switches.SwitchValue('L');
    const char letter = l.empty() ? 'W' : l[0];

    // The virtual register plays the model the desktop program is set to.
    VirtualRegisterHost host;
    const std::string port =
        host.portFor(args.value("--port").value_or(""), readStoredConfiguration().value_or(ModelConfig{}));
    SystemClock clock;
    TerminalDisplay display(letter, std::cout);
    Engine engine(&display, clock);
    engine.BeginSession();
    EngineRunResult result;
    {
        StopOnInterrupt stop(engine.StopRequested);
        result = engine.EngineRun(parameters, port);
    }
    if (result.code == 0) return ExitOk;
    std::cout << std::flush;
    printError(formatText("Błąd %d: %s", {result.code, displayTextToUtf8(letter, result.message)}));
    return ExitFailure;
}

} // namespace zelny::cli
