#include "gui/app/TFormWait.h"

#include "common/Errors.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zelny {

TFormWait::TFormWait(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), timer_(this) {
    setObjectName("FormWait");
    setWindowTitle("Proszę czekać ...");
    setModal(true);
    message_ = new QLabel(this);
    message_->setObjectName("Message");
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_, 1);
    layout->addWidget(progress_);
    setFixedSize(340, 120);
    timer_.setObjectName("Timer");
    timer_.setSingleShot(true);
    timer_.setInterval(200);
    connect(&timer_, &QTimer::timeout, this, &TFormWait::timerFired);
}

void TFormWait::run(const std::string& message, const std::function<void()>& step,
                    const std::function<void(const std::string&)>& showError) {
    if (running_) {
        // Already behind the wait window: the outer call shows any failure.
        step();
        return;
    }
    message_->setText(QString::fromStdString(message));
    progress_->setValue(0);
    step_ = &step;
    error_.clear();
    silent_ = false;
    finishing_ = false;
    running_ = true;
    timer_.start();
    const int result = exec();
    // An event loop told to end (the program ends on a signal) returns
    // before the step ran: it must not run later.
    timer_.stop();
    running_ = false;
    step_ = nullptr;
    if (result == QDialog::Accepted) return;
    if (!silent_) showError(error_);
    throw ESilentAbort();
}

void TFormWait::timerFired() {
    timer_.stop();
    int result = QDialog::Rejected;
    try {
        (*step_)();
        result = QDialog::Accepted;
    } catch (const ESilentAbort&) {
        silent_ = true;
    } catch (const std::exception& e) {
        error_ = e.what();
    } catch (...) {
        error_ = "Nieoczekiwany błąd programu.";
    }
    finishing_ = true;
    done(result);
}

void TFormWait::closeEvent(QCloseEvent* event) {
    // The user cannot close the window; it closes when the step has ended.
    if (!finishing_) event->ignore();
}

void TFormWait::reject() {
    if (finishing_) QDialog::reject();
}

} // namespace zelny
