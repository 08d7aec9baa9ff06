#pragma once
// What the core asks of whoever sits at the screen. The desktop program
// answers with dialogs, the command-line tool with the terminal, tests with
// scripted answers.
#include <functional>
#include <string>

namespace zelny {

enum class Severity { Information, Warning, Confirmation, Error };

class Dialogs {
public:
    enum class Answer { Yes, No, Cancel };

    // The buttons of a question that destroys data on "Tak".
    enum class Choices { YesNo, YesNoCancel };

    virtual ~Dialogs() = default;

    // A Yes/No/Cancel question; Enter answers Yes.
    virtual Answer ask(const std::string& question, Severity severity) = 0;
    // A question whose Yes destroys data: Enter answers No, so that one key
    // pressed out of habit destroys nothing.
    virtual Answer askDestructive(const std::string& question, Severity severity, Choices choices) = 0;
    // An information or error message with an OK button.
    virtual void tell(const std::string& message, Severity severity) = 0;
    // Runs a longer step behind the wait window. A failure is shown once and
    // then ends the calling command with ESilentAbort.
    virtual void runWithWait(const std::string& message, const std::function<void()>& step) = 0;
    // Runs one transmission with the given engine parameters. Returns on
    // success, throws ESilentAbort otherwise (the failure was shown).
    virtual void runTransmission(const std::string& parameters) = 0;
    // Brings up the list of clashing names.
    virtual void showDuplicateNames() = 0;
};

} // namespace zelny
