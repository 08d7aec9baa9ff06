#pragma once
// The wait window behind which every longer operation runs: it appears
// first, and the operation starts from its timer 200 ms later, inside the
// modal loop, so the message is on the screen before the work begins.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;

namespace zelny {

class TFormWait : public QDialog {
    Q_OBJECT
public:
    explicit TFormWait(QWidget* parent = nullptr);

    // Shows message and runs step. Returns when the step succeeded. When it
    // failed, the window closes, showError gets the error's message once and
    // ESilentAbort ends the calling command. A step that itself ends with
    // ESilentAbort ends the command without a message.
    void run(const std::string& message, const std::function<void()>& step,
             const std::function<void(const std::string&)>& showError);

    bool isRunning() const { return running_; }

public slots:
    // Escape does not close the window either.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void timerFired();

    QLabel* message_;
    QProgressBar* progress_;
    QTimer timer_;
    const std::function<void()>* step_ = nullptr;
    bool running_ = false;
    bool finishing_ = false;
    bool silent_ = false;
    std::string error_;
};

} // namespace zelny
