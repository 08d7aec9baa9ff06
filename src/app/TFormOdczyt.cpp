/*
 * Builds the dialog for reading data from the register. It has two checkboxes, both ticked at
 * start, and a button row with Settings on the left and Read and Cancel on the right. The Settings
 * button opens the shared transmission settings dialog modally. Each time this dialog is about to
 * appear, it asks that settings dialog to run PrepareTransmissionSettings.
 */
#include "app/TFormOdczyt.h"

#include "app/TFormUstawienia.h"
#include "gui/Icons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelny {

// settings_ is only a reference, so the settings dialog must outlive this one.
TFormOdczyt::TFormOdczyt(TFormUstawienia& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setObjectName("FormOdczyt");
    setWindowTitle("Odczyt danych z kasy");
    CBUsunPrzedTransmisja = new QCheckBox("Usuń dane z edytora przed transmisją", this);
    CBUsunPrzedTransmisja->setObjectName("CBUsunPrzedTransmisja");
    CBUsunPrzedTransmisja->setChecked(true);
    CBZLicznikami = new QCheckBox("Odczytaj z licznikami sprzedaży", this);
    CBZLicznikami->setObjectName("CBZLicznikami");
    CBZLicznikami->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    // The settings button stands apart on the left of the accepting ones.
    BBUstawienia = new QPushButton("&Ustawienia", this);
    BBUstawienia->setObjectName("BBUstawienia");
    BBUstawienia->setIcon(programIcon(IconKind::Settings));
    // With autoDefault off, focusing the Settings button does not make it the default, so Enter
    // still triggers Odczytaj.
    BBUstawienia->setAutoDefault(false);
    BBOdczytaj = buttons->addButton("&Odczytaj", QDialogButtonBox::AcceptRole);
    BBOdczytaj->setObjectName("BBOdczytaj");
    BBOdczytaj->setIcon(programIcon(IconKind::Read));
    BBOdczytaj->setDefault(true);
    buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole)->setObjectName("BBCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The settings dialog's result is ignored; only what it stores matters.
    connect(BBUstawienia, &QPushButton::clicked, this, [this] { settings_.exec(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CBUsunPrzedTransmisja);
    layout->addWidget(CBZLicznikami);
    layout->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->addWidget(BBUstawienia);
    row->addStretch();
    row->addWidget(buttons);
    layout->addLayout(row);
    // A fixed size constraint pins the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormOdczyt::showEvent(QShowEvent* event) {
    // The settings are prepared before the base class shows the dialog.
    settings_.PrepareTransmissionSettings();
    QDialog::showEvent(event);
}

} // namespace zelny
