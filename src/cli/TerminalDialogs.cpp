/*
 * Answers the program's dialogs on the terminal. Ordinary questions are printed and answered No,
 * and destructive ones are asked on stdin when it is a terminal. A failed wait step or
 * transmission has its message printed and becomes ESilentAbort, so main ends without printing it
 * again. An interrupt recorded through the StopOnInterrupt member is checked after each wait step
 * and before each transmission.
 */
#include "cli/TerminalDialogs.h"

#include "cli/Cli.h"
#include "common/Cp1250.h"
#include "common/Errors.h"
#include "data/NumberText.h"

#include <iostream>

namespace zelny::cli {

// Members are built in declaration order (clock_, display_, runner_), so display_ and clock_ exist
// before runner_ takes them. Progress lines are read as code page 'W' and written to stderr.
TerminalDialogs::TerminalDialogs(const TDM& dm, const TransmissionSettings& settings)
    : dm_(dm), display_('W', std::cerr), runner_(settings, &display_, clock_) {}

namespace {

void stopIfInterrupted() {
    if (!StopOnInterrupt::interrupted()) return;
    printError("Przerwano na żądanie użytkownika.");
    throw ESilentAbort();
}

} // namespace

Dialogs::Answer TerminalDialogs::ask(const std::string& question, Severity) {
    printError(question);
    return Answer::No;
}

Dialogs::Answer TerminalDialogs::askDestructive(const std::string& question, Severity severity, Choices) {
    if (!inputIsTerminal()) return ask(question, severity);
    std::cerr << terminalText(question) << " [t/N] " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) return Answer::No;
    // Trimming and upper-casing make "t", " tak" and "Tak" all mean Yes. Any other text, including
    // an empty line, means No.
    const std::string answer = upperCp1250(std::string(trimBlanks(line)));
    return answer == "T" || answer == "TAK" ? Answer::Yes : Answer::No;
}

void TerminalDialogs::tell(const std::string& message, Severity severity) {
    if (severity != Severity::Information) {
        printError(message);
        return;
    }
    std::cout << terminalText(message) << '\n' << std::flush;
}

void TerminalDialogs::runWithWait(const std::string&, const std::function<void()>& step) {
    // This is reset per step so that clashing names are listed only when showDuplicateNames was
    // called during this step.
    duplicatesShown_ = false;
    try {
        step();
    } catch (const EZelnyError& e) {
        printError(e.what());
        if (duplicatesShown_) printDuplicateNames(dm_.MDPowtNazwy);
        throw ESilentAbort();
    }
    stopIfInterrupted();
}

void TerminalDialogs::runTransmission(const std::string& parameters) {
    stopIfInterrupted();
    const EngineRunResult result = runner_.Run(parameters);
    // Code 0 means the run succeeded; any other code ends the command.
    if (result.code == 0) return;
    printError(fromCp1250(result.message));
    throw ESilentAbort();
}

} // namespace zelny::cli
