/*
 * Dials a number over a telephony line and hands the connected port to the rest of the program.
 * THbTAPI reports line events on its monitoring thread, and they are queued to onNotification on
 * this window's thread. A connected call publishes the handle and port name into the shared
 * ModemConnection and accepts the dialog; a disconnect hangs up. needsInitialisation_ makes
 * initialiseWhenNeeded rebuild the line list only when flagged: after the first show, after the
 * modem list, after a failed call and after done ends a session. Configurations set through
 * Właściwości are kept in store_, keyed by the line's permanent id, and applied again before each
 * call and edit.
 */
#include "gui/telephony/TFormModem.h"

#include "common/Dialogs.h"
#include "common/Format.h"
#include "gui/QtDialogs.h"
#include "gui/telephony/ModemPropertiesDialog.h"

#include <QComboBox>
#include <cstdio>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zelny {

using namespace tapi;

namespace {
// This exact text is compared with exception messages in initialiseWhenNeeded to recognise the
// no-modem case.
const char* kNoModem = "Nie masz zainstalowanego żadnego modemu !";
}

TFormModem::TFormModem(Dialogs& dialogs, ModemConnection& connection, THbTAPI::LineSource lines,
                       THbTAPI::PortMaker makePort, Clock& clock, Hooks hooks, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), connection_(connection), hooks_(std::move(hooks)) {
    setObjectName("FormModem");
    setWindowTitle("Połączenie modemowe");

    Linia = new QLabel("Połącz &używając:", this);
    CBDev = new QComboBox(this);
    CBDev->setObjectName("CBDev");
    CBDev->setMinimumContentsLength(24);
    Linia->setBuddy(CBDev);
    Label1 = new QLabel("&Numer telefonu", this);
    EdNumber = new QLineEdit(this);
    EdNumber->setObjectName("EdNumber");
    EdNumber->setMaxLength(40);
    Label1->setBuddy(EdNumber);
    BBWlasciwosci = new QPushButton("&Właściwości połączenia", this);
    BBWlasciwosci->setObjectName("BBWlasciwosci");
    BBModemy = new QPushButton("&Modemy...", this);
    BBModemy->setObjectName("BBModemy");
    BBPolacz = new QPushButton("&Połącz", this);
    BBPolacz->setObjectName("BBPolacz");
    BBPolacz->setDefault(true);
    BBAnuluj = new QPushButton("&Anuluj", this);
    BBAnuluj->setObjectName("BBAnuluj");
    BBZamknij = new QPushButton("&Zamknij", this);
    BBZamknij->setObjectName("BBZamknij");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMinimumHeight(120);
    properties = new ModemPropertiesDialog(dialogs, false, this);

    auto* top = new QGridLayout;
    top->addWidget(Linia, 0, 0);
    top->addWidget(CBDev, 0, 1);
    top->addWidget(BBWlasciwosci, 0, 2);
    top->addWidget(Label1, 1, 0);
    top->addWidget(EdNumber, 1, 1);
    top->addWidget(BBModemy, 1, 2);
    top->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BBPolacz);
    buttons->addWidget(BBAnuluj);
    buttons->addWidget(BBZamknij);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(Memo1, 1);

    connect(BBPolacz, &QPushButton::clicked, this, [this] { BBPolaczClick(); });
    // Anuluj and Właściwości run through runCommand; Połącz handles its own errors.
    connect(BBAnuluj, &QPushButton::clicked, this, [this] { runCommand(dialogs_, [this] { BBAnulujClick(); }); });
    connect(BBZamknij, &QPushButton::clicked, this, [this] { done(Rejected); });
    connect(BBWlasciwosci, &QPushButton::clicked, this,
            [this] { runCommand(dialogs_, [this] { BBWlasciwosciClick(); }); });
    connect(BBModemy, &QPushButton::clicked, this, [this] {
        if (hooks_.openModemList) hooks_.openModemList();
        // The modem list may have changed, so the lines are read again at once.
        needsInitialisation_ = true;
        initialiseWhenNeeded();
    });
    // Picking another line only updates rememberedDevice_. FillDeviceList blocks this signal while
    // it refills the box.
    connect(CBDev, &QComboBox::currentIndexChanged, this, [this] { CBDevChange(); });

    // Notifications come from the monitoring thread; they are handled here,
    // in order, on this window's thread.
    tapi_ = std::make_unique<THbTAPI>(std::move(lines), std::move(makePort), clock,
                                      [this](const LineNotification& n) {
                                          // Each notification is copied into the queued call, so
                                          // it stays valid after the monitoring thread moves on.
                                          QMetaObject::invokeMethod(
                                              this, [this, n] { onNotification(n); }, Qt::QueuedConnection);
                                      });
    tapi_->OnStatus = [this](const std::string& text) { log(formatText("HbTAPI: %s", {text})); };
    // The window starts in the dialling state: controls enabled, Zamknij shown and Anuluj hidden.
    EnableControls();
}

TFormModem::~TFormModem() {
    try {
        tapi_->Shutdown();
    } catch (...) {
        // Going away: nothing is left to report to.
    }
}

void TFormModem::log(const std::string& text) {
    Memo1->appendPlainText(QString::fromStdString(text));
}

void TFormModem::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring a minimised window, keep the log and do not trigger
    // initialisation.
    if (event->spontaneous()) return;
    Memo1->clear();
    // Initialisation runs once the dialog is on screen.
    QMetaObject::invokeMethod(this, [this] { initialiseWhenNeeded(); }, Qt::QueuedConnection);
}

void TFormModem::initialiseWhenNeeded() {
    if (!needsInitialisation_) return;
    // The flag is cleared before the work starts, so calls made from inside it, through
    // openModemList or done, do not start initialisation again. A failure below sets it back.
    needsInitialisation_ = false;
    try {
        tapi_->Reinitialize();
        FillDeviceList();
        if (CBDev->count() == 0) {
            // Nothing to call with yet: offer the list, then look again.
            if (hooks_.openModemList &&
                dialogs_.ask(std::string(kNoModem) + "\n\nCzy chcesz teraz dodać modem do listy modemów?",
                             Severity::Confirmation) == Dialogs::Answer::Yes) {
                hooks_.openModemList();
                tapi_->Reinitialize();
                FillDeviceList();
            }
            // Still no usable line, whether or not the list was offered, is handled like any other
            // initialisation error.
            if (CBDev->count() == 0) throw EHbTAPI(kNoModem);
        }
    } catch (const std::exception& e) {
        try {
            tapi_->Shutdown();
        } catch (...) {
        }
        needsInitialisation_ = true;
        done(Rejected);
        // done runs first, so any message comes after the dialog has closed. The no-modem message
        // is skipped when the user was already asked about adding a modem; other errors, and the
        // no-modem case without the hook, are shown.
        if (std::string(e.what()) != kNoModem || !hooks_.openModemList) dialogs_.tell(e.what(), Severity::Error);
    }
}

void TFormModem::FillDeviceList() {
    // Signals are blocked so clearing and refilling do not reach CBDevChange and overwrite
    // rememberedDevice_.
    const QSignalBlocker quiet(CBDev);
    CBDev->clear();
    deviceList_.clear();
    const std::uint32_t remembered = rememberedDevice_;
    // rememberedDevice_ stays 0 unless a usable line is found below.
    rememberedDevice_ = 0;
    if (!tapi_->initialized()) return;
    int chosen = 0;
    for (int i = 0; i < tapi_->lineCount(); ++i) {
        const TLineInfo info = tapi_->GetLineInfo(i);
        // A line is kept only if it reports an API version and a name, supports the data modem
        // media mode, can make calls and offers the voice bearer mode.
        if (info.apiVersion == 0 || info.name.empty() || !(info.mediaModes & LINEMEDIAMODE_DATAMODEM) ||
            !(info.lineFeatures & LINEFEATURE_MAKECALL) || !(info.bearerModes & LINEBEARERMODE_VOICE))
            continue;
        if (info.permanentLineId == remembered) chosen = static_cast<int>(deviceList_.size());
        deviceList_.push_back(i);
        CBDev->addItem(QString::fromStdString(info.name));
    }
    if (CBDev->count() == 0) return;
    CBDev->setCurrentIndex(chosen);
    // Remembers the line actually chosen, which is row 0 when the earlier line is gone.
    rememberedDevice_ = tapi_->GetLineInfo(deviceList_[static_cast<std::size_t>(chosen)]).permanentLineId;
}

void TFormModem::CBDevChange() {
    const int entry = CBDev->currentIndex();
    // 0 when no valid row is current or the telephony layer is not initialised.
    rememberedDevice_ = entry >= 0 && entry < static_cast<int>(deviceList_.size()) && tapi_->initialized()
                            ? tapi_->GetLineInfo(deviceList_[static_cast<std::size_t>(entry)]).permanentLineId
                            : 0;
}

int TFormModem::selectedDevice() const {
    const int entry = CBDev->currentIndex();
    // Throws when no valid row is current, which is the case when the box is empty.
    if (entry < 0 || entry >= static_cast<int>(deviceList_.size())) throw EZelnyError("Błąd GCD");
    return deviceList_[static_cast<std::size_t>(entry)];
}

std::string TFormModem::storeKey() const {
    char key[9];
    // The key is the permanent line id as 8 uppercase hex digits, so 0x1A2B gives "00001A2B"; the
    // ninth char holds the terminator.
    std::snprintf(key, sizeof key, "%08X", static_cast<unsigned>(rememberedDevice_));
    return key;
}

void TFormModem::BBWlasciwosciClick() {
    const int device = selectedDevice();
    const std::string key = storeKey();
    // A stored configuration is applied first, so the dialog shows what was last saved for this
    // line in this window.
    if (const auto it = store_.find(key); it != store_.end()) tapi_->SetDevConfig(device, it->second);
    ModemSettings current = tapi_->GetLineInfo(device).settings;
    properties->setSettings(current);
    if (properties->exec() != Accepted) return;
    tapi_->SetDevConfig(device, encodeDevConfig(properties->settings()));
    // store_ keeps the configuration as the device reports it after applying, not the encoded
    // settings.
    store_[key] = tapi_->GetDevConfig(device);
}

void TFormModem::BBPolaczClick() {
    if (EdNumber->text().isEmpty()) {
        EdNumber->setFocus();
        dialogs_.tell("Nie podałeś numeru z którym mam połączyć !", Severity::Warning);
        return;
    }
    // Controls are disabled and Anuluj is shown. Anuluj is held disabled while MakeCall runs, then
    // enabled so the call can be cancelled before it connects.
    DisableControls();
    try {
        const int device = selectedDevice();
        if (const auto it = store_.find(storeKey()); it != store_.end()) tapi_->SetDevConfig(device, it->second);
        BBAnuluj->setEnabled(false);
        tapi_->MakeCall(device, EdNumber->text().toStdString(), 0);
        BBAnuluj->setEnabled(true);
    } catch (const std::exception& e) {
        // After a failure the form returns to the dialling state, the lines are initialised again
        // and the error is shown.
        BBAnuluj->setEnabled(true);
        EnableControls();
        needsInitialisation_ = true;
        initialiseWhenNeeded();
        dialogs_.tell(e.what(), Severity::Error);
    }
}

void TFormModem::HangUp() {
    // ModemConnection is cleared before the line is closed, so it holds no handle even when Close
    // throws.
    connection_.clear();
    try {
        tapi_->Close();
    } catch (...) {
        // Controls come back even when Close fails; the error is then passed on to the caller.
        EnableControls();
        throw;
    }
    EnableControls();
}

void TFormModem::EnableControls() {
    // EnableControls and DisableControls switch the same seven widgets and swap Zamknij and
    // Anuluj.
    for (QWidget* w : std::initializer_list<QWidget*>{Linia, CBDev, Label1, EdNumber, BBWlasciwosci, BBModemy, BBPolacz})
        w->setEnabled(true);
    BBZamknij->show();
    BBAnuluj->hide();
}

void TFormModem::DisableControls() {
    for (QWidget* w : std::initializer_list<QWidget*>{Linia, CBDev, Label1, EdNumber, BBWlasciwosci, BBModemy, BBPolacz})
        w->setEnabled(false);
    BBAnuluj->show();
    BBZamknij->hide();
}

void TFormModem::onNotification(const LineNotification& n) {
    // Line messages are only logged, as two hex values.
    if (n.message == kLineMessage) {
        log(formatText("HTALERT %x %x", {static_cast<long long>(n.first), static_cast<long long>(n.second)}));
        return;
    }
    if (n.message != kCallStateMessage) return;
    switch (n.first) {
    case LINECALLSTATE_BUSY:
        // A busy state is only logged and does not end the call here.
        log(n.second == LINEBUSYMODE_TRUNK     ? "Linia zajęta (długi sygnał zajętości)"
            : n.second == LINEBUSYMODE_UNAVAIL ? "Linia niedostępna"
                                               : "Linia zajęta");
        break;
    case LINECALLSTATE_CONNECTED:
        publishConnection();
        break;
    case LINECALLSTATE_DISCONNECTED:
        // Each disconnect mode gets its own text; any other mode is reported as "Połączenie
        // przerwane".
        endCall(n.second == LINEDISCONNECTMODE_REJECT       ? "Połączenie odrzucone"
                : n.second == LINEDISCONNECTMODE_BUSY       ? "Linia zajęta - spróbuj pózniej"
                : n.second == LINEDISCONNECTMODE_NOANSWER   ? "Nikt nie odpowiada"
                : n.second == LINEDISCONNECTMODE_NODIALTONE ? "Brak sygnału"
                                                            : "Połączenie przerwane");
        break;
    default:
        break;
    }
}

void TFormModem::publishConnection() {
    try {
        // When the handle or port name cannot be read, the connection is cleared, the line hung up
        // and the error shown, and the dialog stays open.
        connection_.handle = tapi_->CommHandle();
        connection_.portName = tapi_->PortName();
    } catch (const std::exception& e) {
        connection_.clear();
        try {
            HangUp();
        } catch (...) {
        }
        dialogs_.tell(e.what(), Severity::Error);
        return;
    }
    // The useModemPort hook runs while the connection is already published and before the dialog
    // closes.
    if (hooks_.useModemPort) hooks_.useModemPort();
    log("Połączono.");
    // Accepting with the line open makes done keep the line for the connection.
    done(Accepted);
}

void TFormModem::endCall(const std::string& text) {
    try {
        HangUp();
    } catch (...) {
    }
    if (hooks_.disconnect) {
        try {
            hooks_.disconnect();
        } catch (...) {
        }
    }
    log(text);
    // A message box appears only when this window is not active; otherwise the log line is enough.
    if (!isActiveWindow()) dialogs_.tell(text, Severity::Warning);
}

void TFormModem::done(int result) {
    QDialog::done(result);
    // A connection being handed over keeps its line; anything else ends.
    if (result == Accepted && tapi_->isOpen()) return;
    try {
        HangUp();
    } catch (...) {
    }
    // Every ending other than a handed-over connection marks the lines for reinitialisation on the
    // next show.
    needsInitialisation_ = true;
    try {
        tapi_->Shutdown();
    } catch (...) {
    }
}

} // namespace zelny
