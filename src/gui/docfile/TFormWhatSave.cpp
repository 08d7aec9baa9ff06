/*
 * The save dialog reuses the load dialog's section check list. Only the deposits item depends on
 * the editor state. choose returns the ticked bits, or 0 on cancel. The save button is disabled at
 * 0, so accepting through it yields a nonzero set.
 */
#include "gui/docfile/TFormWhatSave.h"

#include "gui/docfile/TFormWhatLoad.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelny {

TFormWhatSave::TFormWhatSave(QWidget* parent) : QDialog(parent) {
    setObjectName("FormWhatSave");
    setWindowTitle("Co zapisać ?");
    CLBSekcje = newSectionList(this);

    auto* buttons = new QDialogButtonBox(this);
    BBZapisz = buttons->addButton("&Zapisz", QDialogButtonBox::AcceptRole);
    BBZapisz->setObjectName("BBZapisz");
    BBZapisz->setDefault(true);
    buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole)->setObjectName("BBCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(CLBSekcje, &QListWidget::itemChanged, this, &TFormWhatSave::updateButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CLBSekcje);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormWhatSave::prepare(bool depositTable) {
    // Index 2 is Kaucje by the order newSectionList creates. Grupy and Kody keep the enabled flag
    // they were created with.
    QListWidgetItem* deposits = CLBSekcje->item(2);
    const Qt::ItemFlags flags = deposits->flags();
    deposits->setFlags(depositTable ? flags | Qt::ItemIsEnabled : flags & ~Qt::ItemIsEnabled);
    // Re-enabling the item later leaves it unticked, so the user must tick it again.
    if (!depositTable) deposits->setCheckState(Qt::Unchecked);
    updateButton();
}

unsigned TFormWhatSave::choice() const {
    return tickedSections(*CLBSekcje);
}

unsigned TFormWhatSave::choose(bool depositTable) {
    prepare(depositTable);
    return exec() == QDialog::Accepted ? choice() : 0;
}

void TFormWhatSave::updateButton() {
    BBZapisz->setEnabled(choice() != 0);
}

} // namespace zelny
