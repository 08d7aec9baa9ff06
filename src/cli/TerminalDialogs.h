#pragma once
// The person interface of zelny4-cli: messages on the terminal, no
// questions (nobody answers them in a script), the wait window's step run in
// place and each transmission run by the engine on the configured port, its
// progress lines on stderr.
#include "data/TDM.h"
#include "cli/StopOnInterrupt.h"
#include "cli/TerminalDisplay.h"
#include "common/Dialogs.h"
#include "engine/Transmission.h"
#include "serial/Clock.h"

namespace zelny::cli {

class TerminalDialogs : public Dialogs {
public:
    TerminalDialogs(const TDM& dm, const TransmissionSettings& settings);

    // Nobody answers: No.
    Answer ask(const std::string& question, Severity severity) override;
    // Asked on the terminal when there is one ("t" for Tak, anything else
    // No); without one, No.
    Answer askDestructive(const std::string& question, Severity severity, Choices choices) override;
    // Information on stdout, the rest on stderr.
    void tell(const std::string& message, Severity severity) override;
    // A failure's message (and the clashing names, when they were the cause)
    // on stderr, then ESilentAbort.
    void runWithWait(const std::string& message, const std::function<void()>& step) override;
    // The engine's message on stderr and ESilentAbort when the run fails.
    // Ctrl+C stops the run, or the command before its transmission starts.
    void runTransmission(const std::string& parameters) override;
    void showDuplicateNames() override { duplicatesShown_ = true; }

private:
    const TDM& dm_;
    SystemClock clock_;
    TerminalDisplay display_;
    TransmissionRunner runner_;
    StopOnInterrupt stop_{runner_.engine().StopRequested};
    bool duplicatesShown_ = false;
};

} // namespace zelny::cli
