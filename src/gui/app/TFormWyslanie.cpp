/*
 * Builds the send dialog and, each time it is shown, refills the destination combo from the
 * register list; chosenRegisters turns the picked combo index back into registers. The combo order
 * is fixed: the transmission-settings register at index 0, one item per listed register, then one
 * item for all of them. Showing the dialog also asks the settings form to prepare its transmission
 * settings.
 */
#include "gui/app/TFormWyslanie.h"

#include "gui/app/TFormUstawienia.h"
#include "gui/app/TransmissionButtons.h"

#include <QComboBox>
#include <QHBoxLayout>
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

    lbDokad_ = new QLabel("&Do:", this);
    CBDokad = new QComboBox(this);
    CBDokad->setObjectName("CBDokad");
    // Alt+D moves focus to the combo through this buddy.
    lbDokad_->setBuddy(CBDokad);
    auto* where = new QHBoxLayout;
    where->addWidget(lbDokad_);
    where->addWidget(CBDokad, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(where);
    layout->addSpacing(8);
    layout->addLayout(bottom.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Example with three registers: the combo holds 5 items, so index 0 gives an empty result, 1 to 3
// give registers_[0] to registers_[2], and 4 is larger than size 3 and gives all three.
std::vector<RegisterEntry> TFormWyslanie::chosenRegisters() const {
    // registers_ is empty when no choice was offered.
    const int index = registers_.empty() ? 0 : CBDokad->currentIndex();
    if (index <= 0) return {};
    if (index > static_cast<int>(registers_.size())) return registers_;
    return {registers_[static_cast<std::size_t>(index - 1)]};
}

void TFormWyslanie::showEvent(QShowEvent* event) {
    settings_.PrepareTransmissionSettings();
    registers_.clear();
    // The list is read again on every show. Without a list, or with offerRegisters_ false,
    // registers_ stays empty and the choice row is hidden.
    if (offerRegisters_ && list_) registers_ = list_();
    CBDokad->clear();
    CBDokad->addItem("kasa z ustawień transmisji");
    for (const RegisterEntry& e : registers_)
        CBDokad->addItem(QString::fromStdString(e.caption()));
    // The all-registers item exists only with at least one register, so its index is always size()
    // + 1.
    if (!registers_.empty()) CBDokad->addItem(QString("wszystkie kasy z listy (%1)").arg(registers_.size()));
    CBDokad->setVisible(!registers_.empty());
    lbDokad_->setVisible(!registers_.empty());
    QDialog::showEvent(event);
}

} // namespace zelny
