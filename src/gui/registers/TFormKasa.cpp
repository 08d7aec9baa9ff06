/*
 * Edits one register's settings in a modal dialog. edit loads an entry into the widgets, runs the
 * dialog and returns the entry read back from them, or nothing when the dialog is cancelled.
 * accept checks that entry against the other registers and keeps the dialog open when the check
 * refuses it. The virtual port is shown under a caption, and the caption is turned back into the
 * virtual port name when the entry is read.
 */
#include "gui/registers/TFormKasa.h"

#include "app/TransmissionSettings.h"
#include "common/Dialogs.h"
#include "common/Errors.h"
#include "serial/SerialDevices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zelny {

namespace {

const QString kVirtualCaption = "Kasa wirtualna (do nauki i prób)";

} // namespace

TFormKasa::TFormKasa(Dialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setObjectName("FormKasa");
    setWindowTitle("Kasa");
    EdNazwa = new QLineEdit(this);
    EdNazwa->setObjectName("EdNazwa");
    CBPort = new QComboBox(this);
    CBPort->setObjectName("CBPort");
    CBPort->setEditable(true);
    CBPort->setInsertPolicy(QComboBox::NoInsert);
    // The list holds two fixed ports, the virtual caption and then the system's serial devices. It
    // is editable so any port can be typed, and NoInsert keeps typed text out of the list.
    CBPort->addItems({"COM1", "COM2", kVirtualCaption});
    for (const SerialDevice& device : systemSerialDevices())
        CBPort->addItem(QString::fromStdString(device.path));
    CBPredkosc = new QComboBox(this);
    CBPredkosc->setObjectName("CBPredkosc");
    // The speed is kept as the item's data and read back with currentData.
    for (const int baud : {19200, 9600, 4800, 2400})
        CBPredkosc->addItem(QString::number(baud), baud);
    CBModel = new QComboBox(this);
    CBModel->setObjectName("CBModel");
    for (const ModelEntry& e : modelEntries)
        CBModel->addItem(QString::fromUtf8(e.caption), QString::fromUtf8(e.cliName));
    CBKaucje = new QCheckBox("&Kaucje", this);
    CBKaucje->setObjectName("CBKaucje");
    SENumer = new QSpinBox(this);
    SENumer->setObjectName("SENumer");
    SENumer->setRange(1, 999999);

    auto* form = new QFormLayout;
    form->addRow("&Nazwa:", EdNazwa);
    form->addRow("&Port:", CBPort);
    form->addRow("P&rędkość:", CBPredkosc);
    form->addRow("&Model:", CBModel);
    form->addRow("", CBKaucje);
    form->addRow("N&umer kasy:", SENumer);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("BBOK");
    ok->setDefault(true);
    buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole)->setObjectName("BBCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormKasa::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormKasa::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void TFormKasa::show(const RegisterEntry& e) {
    EdNazwa->setText(QString::fromStdString(e.name));
    // setEditText also shows a port that is not in the list.
    CBPort->setEditText(isVirtualPortName(e.port) ? kVirtualCaption : QString::fromStdString(e.port));
    // A speed or model not in the list gives -1 from findData, so the first item is chosen.
    CBPredkosc->setCurrentIndex(std::max(0, CBPredkosc->findData(e.baud)));
    CBModel->setCurrentIndex(std::max(0, CBModel->findData(QString::fromStdString(e.model))));
    CBKaucje->setChecked(e.kaucje);
    SENumer->setValue(static_cast<int>(e.numer));
}

RegisterEntry TFormKasa::entry() const {
    RegisterEntry e;
    e.name = EdNazwa->text().toStdString();
    const QString port = CBPort->currentText().trimmed();
    // The trimmed text must equal the caption exactly to become the virtual port name.
    e.port = port == kVirtualCaption ? std::string(kVirtualPortName) : port.toStdString();
    e.baud = CBPredkosc->currentData().toInt();
    e.model = CBModel->currentData().toString().toStdString();
    e.kaucje = CBKaucje->isChecked();
    e.numer = static_cast<unsigned long>(SENumer->value());
    return e;
}

std::optional<RegisterEntry> TFormKasa::edit(const RegisterEntry& entry, const std::vector<RegisterEntry>& others) {
    // The other registers are kept for accept's check.
    others_ = others;
    show(entry);
    EdNazwa->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return this->entry();
}

void TFormKasa::accept() {
    try {
        // Only EZelnyError is caught here; any other exception leaves accept unhandled.
        checkRegisterEntry(entry(), others_);
    } catch (const EZelnyError& e) {
        // The dialog stays open with what was typed.
        dialogs_.tell(e.what(), Severity::Error);
        return;
    }
    QDialog::accept();
}

} // namespace zelny
