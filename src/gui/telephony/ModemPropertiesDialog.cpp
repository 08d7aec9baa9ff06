/*
 * Edits one ModemSettings through a form. setSettings stores the value as base_ and loads each
 * control from it. settings() starts from base_ and overwrites only the fields the form edits, so
 * every other field of base_ is returned unchanged. withName decides whether the name field is
 * shown and read back. accept runs modemSettingsProblem on the edited settings and keeps the
 * dialog open with a warning while a problem is reported.
 */
#include "gui/telephony/ModemPropertiesDialog.h"

#include "common/Dialogs.h"
#include "gui/app/SerialDeviceBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelny {

ModemPropertiesDialog::ModemPropertiesDialog(Dialogs& dialogs, bool withName, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), withName_(withName) {
    setObjectName("ModemPropertiesDialog");
    setWindowTitle("Właściwości modemu");

    EdName = new QLineEdit(this);
    EdName->setObjectName("EdName");
    EdName->setMaxLength(80);
    CBPort = makeSerialDeviceBox(this);
    CBPort->setObjectName("CBPort");
    // COM1 and COM2 are offered first, followed by every device systemSerialDevices reports.
    std::vector<SerialDevice> ports = {{"COM1", {}}, {"COM2", {}}};
    for (const SerialDevice& d : systemSerialDevices())
        ports.push_back(d);
    offerSerialDevices(CBPort, ports);
    CBSpeed = new QComboBox(this);
    CBSpeed->setObjectName("CBSpeed");
    for (int speed : kModemSpeeds)
        CBSpeed->addItem(QString::number(speed), speed);
    EdInit = new QLineEdit(this);
    EdInit->setObjectName("EdInit");
    EdInit->setMaxLength(60);

    auto* form = new QFormLayout;
    auto* nameLabel = new QLabel("&Nazwa:", this);
    nameLabel->setBuddy(EdName);
    form->addRow(nameLabel, EdName);
    // Without withName the name row is hidden, and settings() keeps the name from base_.
    nameLabel->setVisible(withName);
    EdName->setVisible(withName);
    auto* portLabel = new QLabel("&Port szeregowy:", this);
    portLabel->setBuddy(CBPort);
    form->addRow(portLabel, CBPort);
    auto* speedLabel = new QLabel("Pręd&kość:", this);
    speedLabel->setBuddy(CBSpeed);
    form->addRow(speedLabel, CBSpeed);
    auto* initLabel = new QLabel("Polecenie &inicjujące:", this);
    initLabel->setBuddy(EdInit);
    form->addRow(initLabel, EdInit);

    auto* dialling = new QGroupBox("Wybieranie numeru", this);
    RBTone = new QRadioButton("&Tonowe", dialling);
    RBTone->setObjectName("RBTone");
    RBPulse = new QRadioButton("I&mpulsowe", dialling);
    RBPulse->setObjectName("RBPulse");
    CBWaitForDialTone = new QCheckBox("&Czekaj na sygnał wybierania", dialling);
    CBWaitForDialTone->setObjectName("CBWaitForDialTone");
    auto* dialLayout = new QVBoxLayout(dialling);
    auto* modes = new QHBoxLayout;
    modes->addWidget(RBTone);
    modes->addWidget(RBPulse);
    modes->addStretch();
    dialLayout->addLayout(modes);
    dialLayout->addWidget(CBWaitForDialTone);
    CBSpeaker = new QCheckBox("&Głośnik włączony do nawiązania połączenia", this);
    CBSpeaker->setObjectName("CBSpeaker");

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("BBOK");
    ok->setDefault(true);
    buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole)->setObjectName("BBCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &ModemPropertiesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ModemPropertiesDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(dialling);
    layout->addWidget(CBSpeaker);
    layout->addWidget(buttons);
    // Loading default settings gives every control, including one of the radio buttons, a state
    // before the first setSettings call.
    setSettings(ModemSettings{});
}

void ModemPropertiesDialog::setSettings(const ModemSettings& settings) {
    base_ = settings;
    EdName->setText(QString::fromStdString(settings.name));
    // setEditText puts the port into the box even when it is not one of the offered items.
    CBPort->setEditText(QString::fromStdString(settings.port));
    const int speed = CBSpeed->findData(settings.baud);
    // A baud that is not among the items falls back to the 9600 item, and settings() then returns
    // 9600.
    CBSpeed->setCurrentIndex(speed >= 0 ? speed : CBSpeed->findData(9600));
    EdInit->setText(QString::fromStdString(settings.initString));
    (settings.tone ? RBTone : RBPulse)->setChecked(true);
    CBWaitForDialTone->setChecked(settings.waitForDialTone);
    CBSpeaker->setChecked(settings.speaker);
}

ModemSettings ModemPropertiesDialog::settings() const {
    ModemSettings s = base_;
    // Name, port and init string are trimmed, so surrounding spaces never reach the settings.
    if (withName_) s.name = EdName->text().trimmed().toStdString();
    s.port = CBPort->currentText().trimmed().toStdString();
    s.baud = CBSpeed->currentData().toInt();
    s.initString = EdInit->text().trimmed().toStdString();
    s.tone = RBTone->isChecked();
    s.waitForDialTone = CBWaitForDialTone->isChecked();
    s.speaker = CBSpeaker->isChecked();
    return s;
}

void ModemPropertiesDialog::accept() {
    // An empty text from modemSettingsProblem means the settings can be used.
    const std::string problem = modemSettingsProblem(settings());
    if (!problem.empty()) {
        dialogs_.tell(problem, Severity::Warning);
        return;
    }
    QDialog::accept();
}

} // namespace zelny
