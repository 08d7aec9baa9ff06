#pragma once
// The communication window "Moduł komunikacyjny": runs one transmission on
// the engine's worker thread, shows its status, its last output lines and
// the history of the line's control characters, offers the stop button and,
// after a failure, the question whether to repeat.
// The core's headers are plain C++ that moc need not read.
#ifndef Q_MOC_RUN
#include "engine/EngineRun.h"
#include "engine/Transmission.h"
#include "serial/Clock.h"
#endif

#include <QDialog>
#include <QPixmap>
#include <array>
#include <functional>
#include <mutex>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace zelny {

class Dialogs;

// The engine's display as the window sees it: the worker stores texts and
// history symbols under one lock; the window copies them every 200 ms.
class TTestLSHDisplay : public TLSHDisplay {
public:
    static constexpr int kMaxSlots = 65;
    static constexpr int kOutputLines = 9;

    explicit TTestLSHDisplay(int slotCount)
        : slots_(slotCount < 1 ? 1 : (slotCount > kMaxSlots ? kMaxSlots : slotCount)) {}

    void Reset() override;
    void AddLine(const std::string& text) override; // text in code page 1250
    void SetStatus(const std::string& text) override;
    int AddHistory(int event) override;

    // The history symbol of an engine event.
    static int SymbolOf(int event);

    struct Snapshot {
        bool statusChanged = false;
        std::string status; // UTF-8
        bool outputChanged = false;
        std::string output; // UTF-8, each line ended by CR LF
        std::array<int, kMaxSlots> ring{};
        int writePosition = 0;
    };
    // Takes what changed since the last call and clears the changed-flags.
    Snapshot take();
    int slotCount() const { return slots_; }

private:
    std::mutex lock_;
    const int slots_;
    std::string status_;
    bool statusChanged_ = false;
    std::string output_;
    int lineCount_ = 0;
    bool outputChanged_ = false;
    std::array<int, kMaxSlots> ring_{};
    int writePosition_ = 0;
};

// The 17 history symbols, 16 × 16 on white; 0 is the cursor mark.
QPixmap historySymbol(int index);

class TFormZSH : public QDialog {
    Q_OBJECT
public:
    // settings: the port and speed at the moment a transmission starts.
    // portFactory: the engine's port (default: the platform's serial port).
    TFormZSH(Dialogs& dialogs, std::function<TransmissionSettings()> settings,
             Engine::PortFactory portFactory = {}, QWidget* parent = nullptr);
    // Told true before a transmission over a connected call's port and false
    // after it, so that nothing else reads that port meanwhile.
    void setCallPortUse(std::function<void(bool)> use) { callPortUse_ = std::move(use); }
    ~TFormZSH() override;

    // Runs the engine with "/LW /3 /P1 /B<baud> " + parameters until it
    // succeeds or the person gives up; returns on success, raises
    // ESilentAbort otherwise.
    void Run(const std::string& parameters);

    // The outcome of the last attempt.
    std::int32_t resultCode() const { return resultCode_; }
    const std::string& resultMessage() const { return resultMessage_; }
    const std::string& lastParameters() const { return parameters_; }
    bool running() const { return workerRunning_; }
    // What "Przerwij" does: a running transmission is asked to stop.
    void stopTransmission();

    QLabel* lbTitle;
    QLabel* ImgHistory;
    QPlainTextEdit* meOutput;
    QPushButton* btStop;
    QTimer* tmRefresh;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void transmit();
    void startWorkerAndWait();
    void tmRefreshTimer();
    void btStopClick();

    Dialogs& dialogs_;
    std::function<TransmissionSettings()> settings_;
    std::function<void(bool)> callPortUse_;
    SystemClock clock_;
    TTestLSHDisplay display_;
    Engine engine_;
    QPixmap history_;
    int drawPosition_ = 0;
    int leftMargin_ = 0;
    bool started_ = false; // this showing's transmission has begun
    bool workerRunning_ = false;
    bool workerFinished_ = false;
    std::string parameters_;
    std::int32_t resultCode_ = 0;
    std::string resultMessage_;
};

} // namespace zelny
