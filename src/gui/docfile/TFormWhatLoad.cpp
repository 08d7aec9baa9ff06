/*
 * Provides the three-item section check list, shared with the save dialog, and the load dialog
 * built on it. Sections are bits by list position: bit 0 Grupy, bit 1 Kody, bit 2 Kaucje. prepare
 * disables and unticks the sections absent from the file. The load button stays enabled only while
 * an enabled section is ticked. choose runs prepare, then the modal loop, then choice, in that
 * order.
 */
#include "gui/docfile/TFormWhatLoad.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelny {

QListWidget* newSectionList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName("CLBSekcje");
    for (const char* name : {"Grupy", "Kody", "Kaucje"}) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Checked);
    }
    // Fixed to three rows plus the frame so the list never scrolls. sizeHintForRow(0) needs an
    // item, so this comes after the loop.
    list->setFixedHeight(list->sizeHintForRow(0) * 3 + 2 * list->frameWidth() + 4);
    return list;
}

unsigned tickedSections(const QListWidget& list) {
    unsigned set = 0;
    for (int i = 0; i < list.count(); ++i) {
        const QListWidgetItem* item = list.item(i);
        // Disabled items are skipped even when ticked. Example: Grupy and Kaucje ticked gives 1 |
        // 4 = 5.
        if ((item->flags() & Qt::ItemIsEnabled) && item->checkState() == Qt::Checked) set |= 1u << i;
    }
    return set;
}

TFormWhatLoad::TFormWhatLoad(QWidget* parent) : QDialog(parent) {
    setObjectName("FormWhatLoad");
    setWindowTitle("Co wczytać ?");
    CLBSekcje = newSectionList(this);
    CBUsun = new QCheckBox("Usuń dane z edytora przed wczytaniem", this);
    CBUsun->setObjectName("CBUsun");
    CBUsun->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    BBWczytaj = buttons->addButton("&Wczytaj", QDialogButtonBox::AcceptRole);
    BBWczytaj->setObjectName("BBWczytaj");
    BBWczytaj->setDefault(true);
    buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole)->setObjectName("BBCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Every tick change re-evaluates the load button.
    connect(CLBSekcje, &QListWidget::itemChanged, this, &TFormWhatLoad::updateButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CLBSekcje);
    layout->addWidget(CBUsun);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormWhatLoad::prepare(unsigned available) {
    for (int i = 0; i < CLBSekcje->count(); ++i) {
        QListWidgetItem* item = CLBSekcje->item(i);
        const bool present = (available & (1u << i)) != 0;
        const Qt::ItemFlags flags = item->flags();
        // Only the enabled flag changes, so a present section keeps its earlier tick; this is how
        // ticks carry over between uses.
        item->setFlags(present ? flags | Qt::ItemIsEnabled : flags & ~Qt::ItemIsEnabled);
        if (!present) item->setCheckState(Qt::Unchecked);
    }
    // Called directly so the button is right even when no item changed.
    updateButton();
}

LoadChoice TFormWhatLoad::choice() const {
    return {tickedSections(*CLBSekcje), CBUsun->isChecked()};
}

std::optional<LoadChoice> TFormWhatLoad::choose(unsigned available) {
    prepare(available);
    if (exec() != QDialog::Accepted) return std::nullopt;
    return choice();
}

void TFormWhatLoad::updateButton() {
    BBWczytaj->setEnabled(tickedSections(*CLBSekcje) != 0);
}

} // namespace zelny
