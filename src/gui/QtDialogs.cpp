#include "gui/QtDialogs.h"

#include "gui/app/TFormWait.h"
#include "common/Errors.h"
#include "gui/engine/TFormZSH.h"

#include <QMessageBox>
#include <QPushButton>
#include <stdexcept>

namespace zelny {

namespace {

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
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

QtDialogs::QtDialogs(TFormWait& wait) : wait_(wait) {}

Dialogs::Answer QtDialogs::ask(const std::string& question, Severity severity) {
    if (quiet_) return Answer::Cancel;
    QMessageBox box(iconOf(severity), captionOf(severity), messageText(question), QMessageBox::NoButton,
                    parent_);
    QPushButton* yes = box.addButton("&Tak", QMessageBox::YesRole);
    QPushButton* no = box.addButton("&Nie", QMessageBox::NoRole);
    QPushButton* cancel = box.addButton("&Anuluj", QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes) return Answer::Yes;
    if (box.clickedButton() == no) return Answer::No;
    return Answer::Cancel;
}

void QtDialogs::tell(const std::string& message, Severity severity) {
    if (quiet_) return;
    QMessageBox box(iconOf(severity), captionOf(severity), messageText(message), QMessageBox::NoButton,
                    parent_);
    box.addButton("OK", QMessageBox::AcceptRole);
    box.exec();
}

void QtDialogs::runWithWait(const std::string& message, const std::function<void()>& step) {
    wait_.run(message, step, [this](const std::string& error) { tell(error, Severity::Error); });
}

void QtDialogs::runTransmission(const std::string& parameters) {
    if (!transmission_) throw std::logic_error("no communication window");
    transmission_->Run(parameters);
}

void QtDialogs::showDuplicateNames() {
    if (duplicates_) duplicates_();
}

void runCommand(Dialogs& dialogs, const std::function<void()>& command) {
    try {
        command();
    } catch (const ESilentAbort&) {
    } catch (const std::exception& e) {
        dialogs.tell(e.what(), Severity::Error);
    }
}

} // namespace zelny
