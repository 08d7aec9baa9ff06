/*
 * Runs the communication engine on a worker thread behind a modal window and shows its progress.
 * The worker writes the status, output lines and history symbols into TTestLSHDisplay under one
 * mutex. On the GUI thread, a 200 ms timer takes a snapshot, redraws only what changed, and paints
 * new history symbols into a ring strip. Showing the window queues transmit, which repeats worker
 * runs until one returns code 0 or the user declines to retry, then ends the dialog. Run turns a
 * rejected end into ESilentAbort.
 */
#include "gui/engine/TFormZSH.h"

#include "common/Cp1250.h"
#include "common/Dialogs.h"
#include "common/Errors.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

namespace zelny {

namespace {

constexpr int kSymbolSize = 16;
constexpr int kStripWidth = 801;
// Stored as the result before each run, so a run that never reports keeps this code and message.
// Being nonzero, it counts as a failure.
constexpr std::int32_t kNeverReported = 987654321;
const char* const kNeverReportedMessage = "Wystąpił błąd podczas uruchamiania programu komunikacyjnego.";

} // namespace

// --- the display ----------------------------------------------------------

void TTestLSHDisplay::Reset() {
    std::lock_guard guard(lock_);
    output_.clear();
    lineCount_ = 0;
    status_.clear();
    // Marking both texts changed makes the next snapshot clear the window's title and output.
    outputChanged_ = statusChanged_ = true;
}

void TTestLSHDisplay::AddLine(const std::string& text) {
    // Converted before taking the lock to keep the locked part short.
    const std::string line = fromCp1250(text) + "\r\n";
    std::lock_guard guard(lock_);
    // Keeps the last kOutputLines lines. Example: with 9 lines stored, a tenth line drops the
    // first line up to its LF, and the count stays at 9.
    if (lineCount_ < kOutputLines) {
        ++lineCount_;
    } else {
        const auto end = output_.find('\n');
        output_.erase(0, end == std::string::npos ? output_.size() : end + 1);
    }
    output_ += line;
    outputChanged_ = true;
}

void TTestLSHDisplay::SetStatus(const std::string& text) {
    const std::string status = fromCp1250(text);
    std::lock_guard guard(lock_);
    status_ = status;
    statusChanged_ = true;
}

int TTestLSHDisplay::SymbolOf(int event) {
    int symbol = 1;
    // Only the low byte picks the symbol, and unknown bytes give 1, the separator. STX, EOT, ENQ
    // and ACK keep their codes 2, 4, 5 and 6. CR (13) becomes 3 and NAK (21) becomes 7, matching
    // the blue letters S, C, E, Q, A, N at 2 to 7.
    switch (event & 0xFF) {
    case 2:
    case 4:
    case 5:
    case 6:
        symbol = event & 0xFF;
        break;
    case 13:
        symbol = 3;
        break;
    case 21:
        symbol = 7;
        break;
    case 65:
    case 66:
        symbol = 15;
        break;
    case 97:
    case 98:
        symbol = 16;
        break;
    default:
        break;
    }
    // Adding 6 moves the received symbols 2 to 7 onto their sent forms 8 to 13.
    if (event >= 2304 && event <= 2559) symbol = (symbol + 6) % 17; // sent by the PC
    return symbol;
}

int TTestLSHDisplay::AddHistory(int event) {
    const int symbol = SymbolOf(event);
    std::lock_guard guard(lock_);
    // The ring has slots_ entries. The return value is 1 exactly when this write filled the last
    // slot and the position wrapped to 0.
    ring_[static_cast<std::size_t>(writePosition_)] = symbol;
    writePosition_ = (writePosition_ + 1) % slots_;
    return writePosition_ == 0 ? 1 : 0;
}

TTestLSHDisplay::Snapshot TTestLSHDisplay::take() {
    std::lock_guard guard(lock_);
    Snapshot s;
    // The texts are copied only when flagged, so unchanged output is not copied every 200 ms. The
    // ring and the write position are always copied, and the window compares that position with
    // what it has drawn.
    s.statusChanged = statusChanged_;
    if (statusChanged_) s.status = status_;
    s.outputChanged = outputChanged_;
    if (outputChanged_) s.output = output_;
    statusChanged_ = outputChanged_ = false;
    s.ring = ring_;
    s.writePosition = writePosition_;
    return s;
}

// --- the symbols ----------------------------------------------------------

QPixmap historySymbol(int index) {
    QPixmap pixmap(kSymbolSize, kSymbolSize);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 0) { // cursor mark: where the next symbol goes
        p.fillRect(6, 2, 4, 12, QColor(0, 0, 0));
        return pixmap;
    }
    if (index == 1 || index == 14) { // separator, other character
        p.setBrush(QColor(128, 128, 128));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(8, 8), 2, 2);
        return pixmap;
    }
    if (index == 15 || index == 16) { // a control line dropped or raised
        const bool up = index == 16;
        p.setBrush(up ? QColor(0, 140, 0) : QColor(200, 120, 0));
        p.setPen(Qt::NoPen);
        const QPointF tip(8, up ? 2 : 14), left(3, up ? 9 : 7), right(13, up ? 9 : 7);
        p.drawPolygon(QPolygonF({tip, left, right}));
        p.fillRect(6, up ? 9 : 2, 4, 5, p.brush());
        return pixmap;
    }
    // Control characters: received (2..7) in blue, sent (8..13) in red with
    // a bar beneath. STX, CR, EOT, ENQ, ACK, NAK.
    static const char* const letters[] = {"S", "C", "E", "Q", "A", "N"};
    const bool sent = index >= 8;
    // Example: index 10 is a sent symbol, 10 − 8 = 2, so it is E in red with a bar.
    const int which = (index - (sent ? 8 : 2)) % 6;
    const QColor colour = sent ? QColor(190, 0, 0) : QColor(0, 0, 190);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(0, 0, kSymbolSize, 13), Qt::AlignCenter, letters[which]);
    if (sent) p.fillRect(3, 14, 10, 2, colour);
    return pixmap;
}

// --- the window -----------------------------------------------------------

TFormZSH::TFormZSH(Dialogs& dialogs, std::function<TransmissionSettings()> settings,
                   Engine::PortFactory portFactory, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), settings_(std::move(settings)),
      display_(std::min(kStripWidth / kSymbolSize, TTestLSHDisplay::kMaxSlots)),
      engine_(&display_, clock_, std::move(portFactory)) {
    setObjectName("FormZSH");
    setWindowTitle("Moduł komunikacyjny");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setModal(true);

    lbTitle = new QLabel(this);
    lbTitle->setAlignment(Qt::AlignCenter);
    lbTitle->setFixedWidth(799);
    ImgHistory = new QLabel(this);
    ImgHistory->setFixedSize(kStripWidth, kSymbolSize);
    meOutput = new QPlainTextEdit(this);
    meOutput->setReadOnly(true);
    meOutput->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    meOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    meOutput->setFixedSize(799, 192);
    meOutput->setFocusPolicy(Qt::NoFocus);
    btStop = new QPushButton("&Przerwij", this);
    // Its room is kept while it is hidden, so the strip and the output stay
    // where they are when a session ends.
    QSizePolicy keepRoom = btStop->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    btStop->setSizePolicy(keepRoom);
    btStop->setVisible(false);
    tmRefresh = new QTimer(this);
    tmRefresh->setInterval(200);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(lbTitle, 0, Qt::AlignHCenter);
    layout->addWidget(ImgHistory, 0, Qt::AlignHCenter);
    layout->addWidget(meOutput, 0, Qt::AlignHCenter);
    layout->addWidget(btStop, 0, Qt::AlignHCenter);
    setFixedSize(820, 298);

    // Centres the slots in the strip. 801 / 16 gives 50 slots, which take 800 pixels, so the
    // margin is (801 − 800) / 2 = 0.
    leftMargin_ = (kStripWidth - kSymbolSize * display_.slotCount()) / 2;
    history_ = QPixmap(kStripWidth, kSymbolSize);
    history_.fill(Qt::white);
    ImgHistory->setPixmap(history_);

    connect(btStop, &QPushButton::clicked, this, &TFormZSH::btStopClick);
    connect(tmRefresh, &QTimer::timeout, this, &TFormZSH::tmRefreshTimer);
}

TFormZSH::~TFormZSH() = default;

void TFormZSH::Run(const std::string& parameters) {
    parameters_ = parameters;
    // Cleared so that this exec's show starts exactly one transmission; a later show within the
    // same exec does not start another.
    started_ = false;
    if (exec() != QDialog::Accepted) throw ESilentAbort();
}

void TFormZSH::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The transmission starts once the window is on the screen.
    if (!started_) {
        started_ = true;
        // With a zero delay, transmit runs inside exec's loop after showing completes, not within
        // showEvent.
        QTimer::singleShot(0, this, &TFormZSH::transmit);
    }
}

void TFormZSH::hideEvent(QHideEvent* event) {
    tmRefresh->stop();
    QDialog::hideEvent(event);
}

void TFormZSH::closeEvent(QCloseEvent* event) {
    // Only "Przerwij" ends a running transmission.
    if (workerRunning_) {
        // Closing the window during a run is refused; the run continues.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormZSH::reject() {
    // Escape is likewise ignored while the worker runs.
    if (!workerRunning_) QDialog::reject();
}

void TFormZSH::transmit() {
    tmRefresh->start();
    // Lets the window paint before the first worker starts.
    QCoreApplication::processEvents();
    int result = QDialog::Rejected;
    try {
        for (;;) {
            startWorkerAndWait();
            // A final refresh, so the last status and output are on screen before the retry
            // question or the end.
            tmRefreshTimer();
            if (resultCode_ == 0) {
                result = QDialog::Accepted;
                break;
            }
            // Each retry starts a new session with freshly read settings.
            if (dialogs_.ask(resultMessage_ + "\r\nCzy powtórzyć transmisję ?", Severity::Error) !=
                Dialogs::Answer::Yes)
                break;
        }
    } catch (const std::exception& e) {
        dialogs_.tell(e.what(), Severity::Error);
    }
    tmRefresh->stop();
    done(result);
}

void TFormZSH::startWorkerAndWait() {
    resultCode_ = kNeverReported;
    resultMessage_ = kNeverReportedMessage;
    workerFinished_ = false;
    // The settings are read on each attempt, so changes made between retries take effect. Without
    // a provider, default settings are used.
    const TransmissionSettings settings = settings_ ? settings_() : TransmissionSettings{};
    const std::string parameters = RunParameters(settings.baud, parameters_, settings.registerNumber);
    engine_.BeginSession();

    EngineRunResult result{kNeverReported, {}};
    bool reported = false;
    workerRunning_ = true;
    // A nonnegative handle means the port belongs to a connected call. callPortUse_ brackets the
    // run with true and false.
    const bool overCall = settings.portHandle >= 0;
    if (overCall && callPortUse_) callPortUse_(true);
    // result and reported are captured by reference and read only after join, which orders the
    // worker's writes before those reads.
    std::thread worker([&, port = settings.portName, handle = settings.portHandle] {
        result = engine_.EngineRun(parameters, port, handle);
        reported = true;
        // The end notice reaches the window on its own thread.
        QMetaObject::invokeMethod(
            this, [this] { workerFinished_ = true; }, Qt::QueuedConnection);
    });
    QEventLoop loop;
    // Blocks until events arrive and handles them, so the refresh timer and the stop button keep
    // working. The queued notice is the event that ends the wait.
    while (!workerFinished_)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    // The worker's lambda has already posted its notice as its last step, so this join only waits
    // for the thread to exit.
    worker.join();
    workerRunning_ = false;
    if (overCall && callPortUse_) callPortUse_(false);
    if (reported) {
        resultCode_ = result.code;
        // The engine's message is in code page 1250 and is stored as UTF-8.
        resultMessage_ = fromCp1250(result.message);
    }
}

void TFormZSH::tmRefreshTimer() {
    // The stop button is shown only during an active session and is disabled once a stop was
    // requested.
    btStop->setVisible(engine_.SessionActive.load());
    btStop->setEnabled(!engine_.StopRequested.load());
    const TTestLSHDisplay::Snapshot s = display_.take();
    if (s.statusChanged) lbTitle->setText(QString::fromStdString(s.status));
    // Example with 50 slots, 48 drawn and 2 written: slots 48, 49, 0 and 1 are painted, then the
    // cursor mark goes on slot 2, over the oldest symbol.
    if (drawPosition_ != s.writePosition) {
        QPainter p(&history_);
        const int slotCount = display_.slotCount();
        while (drawPosition_ != s.writePosition) {
            p.drawPixmap(drawPosition_ * kSymbolSize + leftMargin_, 0,
                         historySymbol(s.ring[static_cast<std::size_t>(drawPosition_)]));
            drawPosition_ = (drawPosition_ + 1) % slotCount;
        }
        p.drawPixmap(drawPosition_ * kSymbolSize + leftMargin_, 0, historySymbol(0));
        p.end();
        ImgHistory->setPixmap(history_);
    }
    if (s.outputChanged) {
        QString text = QString::fromStdString(s.output);
        // Converted to LF so that no CR characters reach the editor.
        text.replace("\r\n", "\n");
        meOutput->setPlainText(text);
    }
}

void TFormZSH::stopTransmission() {
    // Does nothing when no worker runs.
    if (workerRunning_) btStopClick();
}

void TFormZSH::btStopClick() {
    // The worker is not interrupted here: only the engine's flag is set. The refresh keeps the
    // button disabled while that flag stays set.
    engine_.StopRequested = true;
    btStop->setEnabled(false);
}

} // namespace zelny
