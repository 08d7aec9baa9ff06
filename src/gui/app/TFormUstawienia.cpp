/*
 * A transmission settings dialog with radio buttons for COM1, COM2, a named other port, the modem
 * or the virtual register, and four speeds. Each show calls PrepareTransmissionSettings, which
 * gets a TransmissionChoice from the stored settings, the modem's port and the typed name, and
 * copies it into the controls. accept checks an other-port name, then stores the choice with
 * AcceptTransmissionSettings; an EZelnyError is shown and the dialog rejected. An event filter
 * checks the name when focus leaves the box for another control.
 */
#include "gui/app/TFormUstawienia.h"

#include "common/Dialogs.h"
#include "common/Errors.h"
#include "gui/app/SerialDeviceBox.h"
#include "serial/NetworkAddress.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelny {

namespace {

// This order matches speeds_ and the buttons from top to bottom. Index 1, 9600, is checked at
// start and is selectedSpeed's fallback.
constexpr int Speeds[4] = {19200, 9600, 4800, 2400};
} // namespace

TFormUstawienia::TFormUstawienia(StoredSettings& stored, std::function<ModemPort()> modem, Dialogs& dialogs,
                                 QWidget* parent)
    : QDialog(parent), stored_(stored), modem_(std::move(modem)), dialogs_(dialogs) {
    setObjectName("FormUstawienia");
    setWindowTitle("Ustawienia (parametry transmisji)");

    GBPort = new QGroupBox("Port", this);
    GBPort->setObjectName("GBPort");
    RBP1 = new QRadioButton("COM1", GBPort);
    RBP1->setObjectName("RBP1");
    RBP2 = new QRadioButton("COM2", GBPort);
    RBP2->setObjectName("RBP2");
    RBPother = new QRadioButton(GBPort);
    RBPother->setObjectName("RBPother");
    RBPother->setAccessibleName("Inny port");
    EdPortName = makeSerialDeviceBox(GBPort);
    EdPortName->setObjectName("EdPortName");
    offerDevices(systemSerialDevices());
    // The default name is set after the devices are offered, so it is what the box shows until
    // stored settings are prepared.
    EdPortName->setEditText("COM3");
    // The filter on the box catches its focus-out for the name check.
    EdPortName->installEventFilter(this);
    RBModem = new QRadioButton("Modem", GBPort);
    RBModem->setObjectName("RBModem");
    RBVirtual = new QRadioButton("Kasa &wirtualna (do nauki i prób)", GBPort);
    RBVirtual->setObjectName("RBVirtual");
    RBP1->setChecked(true);

    auto* portLayout = new QGridLayout(GBPort);
    portLayout->addWidget(RBP1, 0, 0, 1, 2);
    portLayout->addWidget(RBP2, 1, 0, 1, 2);
    portLayout->addWidget(RBPother, 2, 0);
    portLayout->addWidget(EdPortName, 2, 1);
    portLayout->addWidget(RBModem, 3, 0, 1, 2);
    portLayout->addWidget(RBVirtual, 4, 0, 1, 2);
    portLayout->setColumnStretch(1, 1);
    portLayout->setRowStretch(5, 1);
    // Typing a name means the other port.
    connect(EdPortName->lineEdit(), &QLineEdit::textEdited, RBPother, [this] { RBPother->setChecked(true); });
    // Picking a device from the list also selects the other port.
    connect(EdPortName, &QComboBox::activated, RBPother, [this] { RBPother->setChecked(true); });

    RGPredkosc = new QGroupBox("Prędkość", this);
    RGPredkosc->setObjectName("RGPredkosc");
    auto* speedLayout = new QVBoxLayout(RGPredkosc);
    for (int i = 0; i < 4; ++i) {
        speeds_[i] = new QRadioButton(QString::number(Speeds[i]), RGPredkosc);
        speedLayout->addWidget(speeds_[i]);
    }
    speedLayout->addStretch();
    speeds_[1]->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    BBKasy = new QPushButton("&Kasy…", this);
    BBKasy->setObjectName("BBKasy");
    // Without auto-default, Enter still triggers OK. The button stays hidden until
    // setRegisterListWindow gives it something to open.
    BBKasy->setAutoDefault(false);
    BBKasy->setVisible(false);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("BBOK");
    ok->setDefault(true);
    buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole)->setObjectName("BBCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormUstawienia::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormUstawienia::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(GBPort, 1);
    groups->addWidget(RGPredkosc);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BBKasy);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    // Tab goes from the name box straight to the virtual register button and then to the first
    // speed.
    setTabOrder(RBP1, RBP2);
    setTabOrder(RBP2, RBPother);
    setTabOrder(RBPother, EdPortName);
    setTabOrder(EdPortName, RBVirtual);
    setTabOrder(RBVirtual, speeds_[0]);
}

void TFormUstawienia::offerDevices(const std::vector<SerialDevice>& devices) {
    offerSerialDevices(EdPortName, devices);
}

void TFormUstawienia::setRegisterListWindow(std::function<void()> open) {
    connect(BBKasy, &QPushButton::clicked, this, std::move(open));
    BBKasy->setVisible(true);
}

QRadioButton* TFormUstawienia::speedButton(int baud) const {
    // Looks the baud rate up in Speeds; a rate not in the table gives nullptr.
    for (int i = 0; i < 4; ++i)
        if (Speeds[i] == baud) return speeds_[i];
    return nullptr;
}

void TFormUstawienia::PrepareTransmissionSettings() {
    // modem_ is called on each prepare, so the modem's current port counts.
    const TransmissionChoice c =
        zelny::PrepareTransmissionSettings(stored_, modem_(), EdPortName->currentText().toStdString());
    RBP1->setEnabled(c.com1Enabled);
    RBP2->setEnabled(c.com2Enabled);
    RBPother->setEnabled(c.otherEnabled);
    RBModem->setEnabled(c.modemEnabled);
    EdPortName->setEditText(QString::fromStdString(c.portNameText));
    // Exactly one port button is checked, following the choice's port.
    switch (c.port) {
    case PortButton::Com1:
        RBP1->setChecked(true);
        break;
    case PortButton::Com2:
        RBP2->setChecked(true);
        break;
    case PortButton::Other:
        RBPother->setChecked(true);
        break;
    case PortButton::Modem:
        RBModem->setChecked(true);
        break;
    case PortButton::Virtual:
        RBVirtual->setChecked(true);
        break;
    }
    speedButton(c.speed)->setChecked(true);
}

std::string TFormUstawienia::ValidatePortName() {
    const std::string text = EdPortName->currentText().toStdString();
    // A network-style name is parsed first, and a malformed address throws the parser's error
    // before the general check.
    if (isNetworkPortName(text)) {
        if (const NetworkAddressResult a = parseNetworkAddress(text); !a.address) throw EZelnyError(a.error);
    }
    const std::string result = zelny::ValidatePortName(text, modem_());
    // The returned markers move the choice to the modem or the virtual register.
    if (result == kModemPortMarker) RBModem->setChecked(true);
    if (result == kVirtualPortMarker) RBVirtual->setChecked(true);
    return result;
}

PortButton TFormUstawienia::selectedPort() const {
    // Com1 is the fallback when none of the other four is checked.
    if (RBP2->isChecked()) return PortButton::Com2;
    if (RBPother->isChecked()) return PortButton::Other;
    if (RBModem->isChecked()) return PortButton::Modem;
    if (RBVirtual->isChecked()) return PortButton::Virtual;
    return PortButton::Com1;
}

int TFormUstawienia::selectedSpeed() const {
    for (int i = 0; i < 4; ++i)
        if (speeds_[i]->isChecked()) return Speeds[i];
    return 9600;
}

void TFormUstawienia::accept() {
    try {
        // Only an other-port name is checked. That check may switch the choice to the modem or the
        // virtual register, so selectedPort is read again for storing.
        if (selectedPort() == PortButton::Other) ValidatePortName();
        AcceptTransmissionSettings(stored_, selectedPort(), EdPortName->currentText().toStdString(),
                                   selectedSpeed(), modem_());
    } catch (const EZelnyError& e) {
        // Nothing was stored: the previous port stays in force.
        dialogs_.tell(e.what(), Severity::Error);
        // After an error the dialog closes as rejected instead of staying open.
        QDialog::reject();
        return;
    }
    QDialog::accept();
}

void TFormUstawienia::showEvent(QShowEvent* event) {
    PrepareTransmissionSettings();
    QDialog::showEvent(event);
}

bool TFormUstawienia::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && watched == EdPortName) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a move within the dialog counts; losing focus to a message box
        // or another window is no leaving of the box. OK checks the name
        // itself and Cancel needs no check, so moving to them shows nothing.
        const bool toButton = qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr;
        // Only keyboard and mouse moves trigger the check; the error is shown and focus is not
        // held.
        if (!toButton && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                          reason == Qt::MouseFocusReason)) {
            try {
                ValidatePortName();
            } catch (const EZelnyError& e) {
                dialogs_.tell(e.what(), Severity::Error);
            }
        }
    }
    // The event is always passed on, never consumed.
    return QDialog::eventFilter(watched, event);
}

} // namespace zelny
