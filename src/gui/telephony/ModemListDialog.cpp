/*
 * Edits the modem list straight in its file. Each command reads the list anew from file_, changes
 * it and writes it back, and fill reads the file once more to rebuild the list widget. Every row
 * keeps its modem id under Qt::UserRole, so edit and remove find the modem by id, not by position.
 * One ModemPropertiesDialog, with the name field shown, serves both add and edit. Button and
 * activation commands run through runCommand with dialogs_.
 */
#include "gui/telephony/ModemListDialog.h"

#include "common/Dialogs.h"
#include "common/Errors.h"
#include "common/Format.h"
#include "gui/QtDialogs.h"
#include "gui/telephony/ModemPropertiesDialog.h"
#include "telephony/ModemList.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelny {

namespace {

// Row text is the name, then port and baud in brackets, e.g. "Modem 1  (COM2, 9600)".
QString itemText(const ModemSettings& m) {
    return QString::fromStdString(m.name + "  (" + m.port + ", " + std::to_string(m.baud) + ")");
}

} // namespace

ModemListDialog::ModemListDialog(Dialogs& dialogs, std::string file, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), file_(std::move(file)) {
    setObjectName("ModemListDialog");
    setWindowTitle("Modemy");
    LBModems = new QListWidget(this);
    LBModems->setObjectName("LBModems");
    LBModems->setMinimumWidth(320);
    BBDodaj = new QPushButton("&Dodaj...", this);
    BBDodaj->setObjectName("BBDodaj");
    BBZmien = new QPushButton("Z&mień...", this);
    BBZmien->setObjectName("BBZmien");
    BBUsun = new QPushButton("&Usuń", this);
    BBUsun->setObjectName("BBUsun");
    BBZamknij = new QPushButton("&Zamknij", this);
    BBZamknij->setObjectName("BBZamknij");
    // withName is true because modems in this list carry a name that is edited too.
    properties = new ModemPropertiesDialog(dialogs, true, this);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {BBDodaj, BBZmien, BBUsun})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(BBZamknij);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(LBModems, 1);
    layout->addLayout(side);

    connect(BBDodaj, &QPushButton::clicked, this, [this] { runCommand(dialogs_, [this] { addModem(); }); });
    connect(BBZmien, &QPushButton::clicked, this, [this] { runCommand(dialogs_, [this] { editModem(); }); });
    // Activating a row (double click or Enter) edits it, just like Zmień.
    connect(LBModems, &QListWidget::itemActivated, this,
            [this] { runCommand(dialogs_, [this] { editModem(); }); });
    connect(BBUsun, &QPushButton::clicked, this, [this] { runCommand(dialogs_, [this] { removeModem(); }); });
    connect(BBZamknij, &QPushButton::clicked, this, &QDialog::accept);
    // Zmień and Usuń are enabled only while some row is current.
    connect(LBModems, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
}

ModemListDialog::~ModemListDialog() = default;

int ModemListDialog::exec() {
    // Rows from an earlier showing are dropped first, so a failed read cannot leave stale rows,
    // and the buttons follow the empty list.
    LBModems->clear();
    updateButtons();
    try {
        fill(0);
    } catch (const EZelnyError& e) {
        dialogs_.tell(e.what(), Severity::Error);
        return Rejected;
    }
    return QDialog::exec();
}

// select is the id of the modem to make current. When no modem has that id, row 0 becomes current
// if the list has any rows.
void ModemListDialog::fill(std::uint32_t select) {
    // The file is read before the widget is cleared, so when read throws the rows already shown
    // are kept.
    const ModemList list = ModemList::read(file_);
    LBModems->clear();
    for (const ModemSettings& m : list.modems()) {
        auto* item = new QListWidgetItem(itemText(m), LBModems);
        item->setData(Qt::UserRole, static_cast<qulonglong>(m.id));
        if (m.id == select) LBModems->setCurrentItem(item);
    }
    if (!LBModems->currentItem() && LBModems->count() > 0) LBModems->setCurrentRow(0);
    updateButtons();
}

void ModemListDialog::updateButtons() {
    const bool chosen = LBModems->currentItem() != nullptr;
    BBZmien->setEnabled(chosen);
    BBUsun->setEnabled(chosen);
}

void ModemListDialog::addModem() {
    ModemList list = ModemList::read(file_);
    ModemSettings fresh;
    // The proposed name counts from the list size, so 2 modems give "Modem 3".
    fresh.name = formatText("Modem %d", {static_cast<int>(list.modems().size()) + 1});
    properties->setSettings(fresh);
    // The dialog stays open until the modem can be listed.
    while (properties->exec() == Accepted) {
        try {
            // When add or write throws, a warning is shown and the loop reopens the dialog. The
            // controls still hold the edited values because setSettings is not called again.
            // Cancel ends the loop with nothing written.
            const std::uint32_t id = list.add(properties->settings());
            list.write(file_);
            // The id that add returns makes the new modem the current row.
            fill(id);
            return;
        } catch (const EZelnyError& e) {
            dialogs_.tell(e.what(), Severity::Warning);
        }
    }
}

void ModemListDialog::editModem() {
    QListWidgetItem* item = LBModems->currentItem();
    if (!item) return;
    // The id is looked up in a list read just now from the file, not in the list that fill saw.
    const auto id = static_cast<std::uint32_t>(item->data(Qt::UserRole).toULongLong());
    ModemList list = ModemList::read(file_);
    const ModemSettings* modem = list.findById(id);
    // Raised when the file no longer holds a modem with this id.
    if (!modem) throw EZelnyError("Tego modemu nie ma już na liście.");
    properties->setSettings(*modem);
    while (properties->exec() == Accepted) {
        try {
            // settings() starts from the base_ given to setSettings, so the replacement keeps the
            // modem's id.
            list.replace(properties->settings());
            list.write(file_);
            fill(id);
            return;
        } catch (const EZelnyError& e) {
            dialogs_.tell(e.what(), Severity::Warning);
        }
    }
}

void ModemListDialog::removeModem() {
    QListWidgetItem* item = LBModems->currentItem();
    if (!item) return;
    const auto id = static_cast<std::uint32_t>(item->data(Qt::UserRole).toULongLong());
    ModemList list = ModemList::read(file_);
    const ModemSettings* modem = list.findById(id);
    // When the modem is already gone from the file, the list is only refreshed and no question is
    // asked.
    if (!modem) return fill(0);
    if (dialogs_.ask(formatText("Czy usunąć modem \"%s\" z listy?", {modem->name}), Severity::Confirmation) !=
        Dialogs::Answer::Yes)
        return;
    // The file changes only after a Yes answer.
    list.remove(id);
    list.write(file_);
    fill(0);
}

} // namespace zelny
