/*
 * Edits the register list kept in listFile_ entirely in memory. exec (through load) reads the file
 * into list_, and fill mirrors list_ into the six-column table. add, change and remove alter list_
 * and call fill again. TFormKasa edits one entry and receives the other entries along with it.
 * Nothing reaches the file until OK, when accept writes list_ back. A read that fails rejects the
 * dialog before it is shown, and a write that fails leaves it open with its edits; both are
 * reported through dialogs_.
 */
#include "gui/registers/TFormKasy.h"

#include "app/TransmissionSettings.h"
#include "common/Dialogs.h"
#include "common/Errors.h"
#include "gui/registers/TFormKasa.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zelny {

TFormKasy::TFormKasy(std::string listFile, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), listFile_(std::move(listFile)), dialogs_(dialogs), formKasa_(new TFormKasa(dialogs, this)) {
    setObjectName("FormKasy");
    setWindowTitle("Kasy");
    LVKasy = new QTableWidget(0, 6, this);
    LVKasy->setObjectName("LVKasy");
    LVKasy->setHorizontalHeaderLabels({"Nazwa", "Port", "Prędkość", "Model", "Kaucje", "Numer"});
    LVKasy->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVKasy->setSelectionMode(QAbstractItemView::SingleSelection);
    LVKasy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVKasy->verticalHeader()->hide();
    LVKasy->horizontalHeader()->setStretchLastSection(true);
    // SelectRows makes the clicked row current before the double click arrives, so change() edits
    // the row that was clicked.
    connect(LVKasy, &QTableWidget::cellDoubleClicked, this, [this] { change(); });

    BBDodaj = new QPushButton("&Dodaj…", this);
    BBDodaj->setObjectName("BBDodaj");
    BBZmien = new QPushButton("&Zmień…", this);
    BBZmien->setObjectName("BBZmien");
    BBUsun = new QPushButton("&Usuń", this);
    BBUsun->setObjectName("BBUsun");
    // With auto-default off, a side button that has focus does not take over Enter; Enter goes to
    // OK, the default button.
    for (QPushButton* b : {BBDodaj, BBZmien, BBUsun})
        b->setAutoDefault(false);
    connect(BBDodaj, &QPushButton::clicked, this, [this] { add(); });
    connect(BBZmien, &QPushButton::clicked, this, [this] { change(); });
    connect(BBUsun, &QPushButton::clicked, this, [this] { remove(); });

    auto* side = new QVBoxLayout;
    side->addWidget(BBDodaj);
    side->addWidget(BBZmien);
    side->addWidget(BBUsun);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(LVKasy, 1);
    top->addLayout(side);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("BBOK");
    ok->setDefault(true);
    buttons->addButton("&Anuluj", QDialogButtonBox::RejectRole)->setObjectName("BBCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormKasy::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormKasy::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
    resize(620, 300);
}

TFormKasy::~TFormKasy() = default;

bool TFormKasy::load() {
    try {
        list_ = readRegisterList(listFile_);
    } catch (const EZelnyError& e) {
        dialogs_.tell(e.what(), Severity::Error);
        return false;
    }
    fill();
    return true;
}

int TFormKasy::exec() {
    // load has already shown the message, so an unreadable list ends here with Rejected and the
    // dialog never appears.
    if (!load()) return QDialog::Rejected;
    return QDialog::exec();
}

void TFormKasy::fill() {
    // The current row is read before the row count changes so that the selection can be kept. If
    // the last of 4 rows (row 3) was removed, clamp(3, 0, 2) selects the new last row 2. If no row
    // was current (-1), row 0 is selected.
    const int current = LVKasy->currentRow();
    LVKasy->setRowCount(static_cast<int>(list_.size()));
    for (int row = 0; row < static_cast<int>(list_.size()); ++row) {
        const RegisterEntry& e = list_[static_cast<std::size_t>(row)];
        // A virtual port is shown as "kasa wirtualna" instead of its port name.
        const QStringList cells = {QString::fromStdString(e.name),
                                   isVirtualPortName(e.port) ? "kasa wirtualna" : QString::fromStdString(e.port),
                                   QString::number(e.baud),
                                   QString::fromStdString(e.model),
                                   e.kaucje ? "tak" : "nie",
                                   QString::number(e.numer)};
        for (int column = 0; column < cells.size(); ++column)
            LVKasy->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    LVKasy->resizeColumnsToContents();
    if (!list_.empty()) LVKasy->selectRow(std::clamp(current, 0, static_cast<int>(list_.size()) - 1));
    // An empty list has no row to change or remove, so both buttons are disabled; add stays
    // available.
    BBZmien->setEnabled(!list_.empty());
    BBUsun->setEnabled(!list_.empty());
}

void TFormKasy::add() {
    RegisterEntry fresh;
    // The proposed name counts from the list size, so with 2 entries it is "Kasa 3". It can still
    // equal an existing name, which is why the whole list is passed to edit as the others.
    fresh.name = "Kasa " + std::to_string(list_.size() + 1);
    fresh.port = kVirtualPortName;
    fresh.numer = 1;
    if (const auto entry = formKasa_->edit(fresh, list_)) {
        list_.push_back(*entry);
        fill();
        // fill kept the previous selection, so the appended row is selected afterwards.
        LVKasy->selectRow(static_cast<int>(list_.size()) - 1);
    }
}

void TFormKasy::change() {
    const int row = LVKasy->currentRow();
    if (row < 0 || row >= static_cast<int>(list_.size())) return;
    // The edited entry is left out of others, so keeping its own name is not set against itself.
    std::vector<RegisterEntry> others = list_;
    others.erase(others.begin() + row);
    if (const auto entry = formKasa_->edit(list_[static_cast<std::size_t>(row)], others)) {
        list_[static_cast<std::size_t>(row)] = *entry;
        fill();
    }
}

void TFormKasy::remove() {
    const int row = LVKasy->currentRow();
    if (row < 0 || row >= static_cast<int>(list_.size())) return;
    // fill then clamps the selection to the shortened list.
    list_.erase(list_.begin() + row);
    fill();
}

void TFormKasy::accept() {
    try {
        // This is the only place list_ is written, so cancelling leaves the file as it was read. A
        // failed write returns without closing and keeps the edits for another try.
        writeRegisterList(listFile_, list_);
    } catch (const EZelnyError& e) {
        dialogs_.tell(e.what(), Severity::Error);
        return;
    }
    QDialog::accept();
}

} // namespace zelny
