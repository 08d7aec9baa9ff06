#include "gui/app/TFormWyslanie.h"

#include "gui/app/TFormUstawienia.h"
#include "gui/app/TransmissionButtons.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace zelny {

TFormWyslanie::TFormWyslanie(TFormUstawienia& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName("FormWyslanie");
    setWindowTitle("Wysłanie danych do kasy");
    auto* text = new QLabel("Przed wysłaniem danych do kasy należy wykonać raporty zerujące.", this);
    text->setWordWrap(true);
    text->setMinimumWidth(300);

    const TransmissionButtons bottom =
        makeTransmissionButtons(*this, settings_, "&Wyślij", "BBWyslij", IconKind::Send);
    BBUstawienia = bottom.settings;
    BBWyslij = bottom.accept;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    CBSprawdz = new QCheckBox("&Po wysłaniu odczytaj tabelę z kasy i porównaj", this);
    CBSprawdz->setObjectName("CBSprawdz");
    layout->addWidget(CBSprawdz);
    layout->addSpacing(8);
    layout->addLayout(bottom.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormWyslanie::showEvent(QShowEvent* event) {
    settings_.PrepareTransmissionSettings();
    QDialog::showEvent(event);
}

} // namespace zelny
