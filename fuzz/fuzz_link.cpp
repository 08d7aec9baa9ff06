// The link state machines fed with whatever the register might say. The input
// is split at every 0xFF byte into answers; each time the PC has written and
// reads again, the next answer arrives. The first byte picks the link and the
// session. The run must end (no endless loop) and never touch memory it
// should not.
#include "AnswerPort.h"
#include "engine/Switches.h"
#include "engine/TableTransfer.h"
#include "engine/ClosingSession.h"
#include "engine/Link.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace zelny;
using namespace zelny::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file =
        (std::filesystem::temp_directory_path() / ("zelny-fuzz-link-" + std::to_string(getpid()) + ".txt"))
            .string();
    if (size == 0) return 0;
    const int kind = data[0] % 3;
    std::deque<std::string> answers = splitAnswers(data + 1, size - 1);

    FakeClock clock;
    NullReporter reporter;
    EngineOutput output;
    ErrorRecord errors(output);
    AnswerPort port(reporter, clock, std::move(answers));
    PortInterface line(port, clock);
    SwitchSet switches;
    switches.ParseSwitches("/F\"" + file + "\" /T01 /AABDEIJ /XU");

    ClosingSession closing(errors, output);
    ReadSession reading(errors, output);
    ProtocolObject& session = kind == 1 ? static_cast<ProtocolObject&>(reading) : closing;
    SendingLink sending(line, errors, output);
    ReceivingLink receiving(line, errors, output);
    Link& link = kind == 2 ? static_cast<Link&>(sending) : receiving;

    if (session.Setup(1, switches) && link.LinkOpen(1, &session, 19200)) {
        // Every step reads or waits, and every wait runs a timer down: a link
        // that is still going after this many steps is stuck.
        for (int steps = 0; !link.LinkFinished(); ++steps) {
            if (steps > 200000) std::abort();
            link.LinkStep();
        }
    }
    link.LinkClose();
    session.Destroy();
    std::filesystem::remove(file);
    return 0;
}
