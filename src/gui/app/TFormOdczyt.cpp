/*
 * A read dialog shown before data is read from the register. Two check boxes, both on by default,
 * choose clearing the editor first and reading with sales counters. A button row from
 * makeTransmissionButtons adds a settings button and the read button. Each show reloads the stored
 * transmission settings into the shared settings dialog.
 */
#include "gui/app/TFormOdczyt.h"

#include "gui/app/TFormUstawienia.h"
#include "gui/app/TransmissionButtons.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace zelny {

TFormOdczyt::TFormOdczyt(TFormUstawienia& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
    setObjectName("FormOdczyt");
    setWindowTitle("Odczyt danych z kasy");
    CBUsunPrzedTransmisja = new QCheckBox("Usuń dane z edytora przed transmisją", this);
    CBUsunPrzedTransmisja->setObjectName("CBUsunPrzedTransmisja");
    CBUsunPrzedTransmisja->setChecked(true);
    CBZLicznikami = new QCheckBox("Odczytaj z licznikami sprzedaży", this);
    CBZLicznikami->setObjectName("CBZLicznikami");
    CBZLicznikami->setChecked(true);

    const TransmissionButtons bottom =
        makeTransmissionButtons(*this, settings_, "&Odczytaj", "BBOdczytaj", IconKind::Read);
    BBUstawienia = bottom.settings;
    BBOdczytaj = bottom.accept;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CBUsunPrzedTransmisja);
    layout->addWidget(CBZLicznikami);
    layout->addSpacing(8);
    layout->addLayout(bottom.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormOdczyt::showEvent(QShowEvent* event) {
    // The settings dialog is refreshed before this one appears, so it starts from the stored port
    // and speed.
    settings_.PrepareTransmissionSettings();
    QDialog::showEvent(event);
}

} // namespace zelny
