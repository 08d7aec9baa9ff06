#pragma once
// The person interface answered with Qt windows: message boxes for questions
// and messages, the wait window for longer steps.
#include "common/Dialogs.h"

#include <QString>
#include <functional>

class QWidget;

namespace zelny {

class TFormWait;
class TFormZSH;

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(TFormWait& wait);

    // Message boxes are centred over the active window, else over this one.
    void setParentWindow(QWidget* parent) { parent_ = parent; }
    // The communication window that runs transmissions, and what brings up
    // the list of clashing names.
    void setTransmissionWindow(TFormZSH* window) { transmission_ = window; }
    void setDuplicateNamesWindow(std::function<void()> show) { duplicates_ = std::move(show); }

    // While the program ends on a signal nobody is there to answer: every
    // question is cancelled and every message dropped.
    void setQuiet(bool quiet) { quiet_ = quiet; }

    Answer ask(const std::string& question, Severity severity) override;
    Answer askDestructive(const std::string& question, Severity severity, Choices choices) override;
    void tell(const std::string& message, Severity severity) override;
    void runWithWait(const std::string& message, const std::function<void()>& step) override;
    void runTransmission(const std::string& parameters) override;
    void showDuplicateNames() override;

private:
    QWidget* owner() const;
    Answer question(const std::string& text, Severity severity, bool cancel, Answer preset);

    TFormWait& wait_;
    QWidget* parent_ = nullptr;
    bool quiet_ = false;
    TFormZSH* transmission_ = nullptr;
    std::function<void()> duplicates_;
};

// The program's texts break lines with CR LF or CR; message boxes want LF.
QString messageText(const std::string& message);

// Runs one command started from a window: an error that ends it is shown
// once through dialogs, a silent abort ends it quietly.
void runCommand(Dialogs& dialogs, const std::function<void()>& command);

} // namespace zelny
