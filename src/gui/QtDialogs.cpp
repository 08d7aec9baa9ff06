/*
 * Answers the program's questions and messages with modal Qt message boxes and runs longer steps
 * through the wait window, reporting their errors as error boxes. The severity sets each box's
 * icon and Polish caption. Each box is parented to whichever window is active, else to the window
 * given with setParentWindow. While quiet_ is set, questions return Cancel and messages are
 * dropped unseen. runCommand wraps a command so that a std::exception becomes one error box and
 * ESilentAbort ends it without one.
 */
#include "gui/QtDialogs.h"

#include "gui/app/TFormWait.h"
#include "common/Errors.h"
#include "gui/engine/TFormZSH.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

namespace zelny {

namespace {

// The final return covers any value that the switch does not name.
QMessageBox::Icon iconOf(Severity severity) {
    switch (severity) {
    case Severity::Information:
        return QMessageBox::Information;
    case Severity::Warning:
        return QMessageBox::Warning;
    case Severity::Confirmation:
        return QMessageBox::Question;
    case Severity::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QString captionOf(Severity severity) {
    switch (severity) {
    case Severity::Information:
        return "Informacja";
    case Severity::Warning:
        return "Ostrzeżenie";
    case Severity::Confirmation:
        return "Potwierdzenie";
    case Severity::Error:
        return "Błąd";
    }
    return "Zelny 4";
}

} // namespace

QString messageText(const std::string& message) {
    QString s = QString::fromStdString(message);
    // CR LF must go first, so that "a\r\nb" becomes "a\nb"; replacing lone CRs first would give
    // "a\n\nb", an empty line.
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

QtDialogs::QtDialogs(TFormWait& wait) : wait_(wait) {}

// A box belongs to the window it is about, so that closing it gives that
// window the keyboard back (an editor left for the main window would store
// its edit and report the same failure again).
QWidget* QtDialogs::owner() const {
    QWidget* active = QApplication::activeWindow();
    return active ? active : parent_;
}

// An ordinary question: "Anuluj" is offered and Enter answers Yes.
Dialogs::Answer QtDialogs::ask(const std::string& text, Severity severity) {
    return question(text, severity, true, Answer::Yes);
}

// Enter answers No here, so a destructive step is never confirmed by Enter alone; "Anuluj" is
// offered only for YesNoCancel.
Dialogs::Answer QtDialogs::askDestructive(const std::string& text, Severity severity, Choices choices) {
    return question(text, severity, choices == Choices::YesNoCancel, Answer::No);
}

// Escape answers Cancel, or No where there is no "Anuluj".
Dialogs::Answer QtDialogs::question(const std::string& text, Severity severity, bool cancel, Answer preset) {
    // Cancel is returned even where no "Anuluj" button would have been shown.
    if (quiet_) return Answer::Cancel;
    QMessageBox box(iconOf(severity), captionOf(severity), messageText(text), QMessageBox::NoButton, owner());
    QPushButton* yes = box.addButton("&Tak", QMessageBox::YesRole);
    QPushButton* no = box.addButton("&Nie", QMessageBox::NoRole);
    QPushButton* cancelButton = cancel ? box.addButton("&Anuluj", QMessageBox::RejectRole) : nullptr;
    box.setDefaultButton(preset == Answer::Yes ? yes : no);
    box.setEscapeButton(cancelButton ? cancelButton : no);
    box.exec();
    if (box.clickedButton() == yes) return Answer::Yes;
    // Any other way of closing ends here: without a cancel button it counts as No, with one it is
    // Cancel.
    if (box.clickedButton() == no || !cancelButton) return Answer::No;
    return Answer::Cancel;
}

void QtDialogs::tell(const std::string& message, Severity severity) {
    if (quiet_) return;
    QMessageBox box(iconOf(severity), captionOf(severity), messageText(message), QMessageBox::NoButton,
                    owner());
    box.addButton("OK", QMessageBox::AcceptRole);
    box.exec();
}

void QtDialogs::runWithWait(const std::string& message, const std::function<void()>& step) {
    // An error that the wait window passes to this callback is shown as an error box.
    wait_.run(message, step, [this](const std::string& error) { tell(error, Severity::Error); });
}

void QtDialogs::runTransmission(const std::string& parameters) {
    // Calling this before setTransmissionWindow throws std::logic_error.
    if (!transmission_) throw std::logic_error("no communication window");
    transmission_->Run(parameters);
}

void QtDialogs::showDuplicateNames() {
    // Does nothing while no callback has been set.
    if (duplicates_) duplicates_();
}

void runCommand(Dialogs& dialogs, const std::function<void()>& command) {
    try {
        // ESilentAbort is listed first so that it is matched before the std::exception handler;
        // other exception types pass through to the caller.
        command();
    } catch (const ESilentAbort&) {
    } catch (const std::exception& e) {
        dialogs.tell(e.what(), Severity::Error);
    }
}

} // namespace zelny
