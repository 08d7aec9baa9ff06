/*
 * The deposits editor on MDKaucje, built like the groups editor but with no pick lists. The grid
 * is always editing, rows are coloured by checkDepositRow, and LDWw, LDIw, LDWz and LDIz are
 * read-only. Enter and the first Edycja item add a deposit and open its editor on Cena. Every item
 * runs through the base window's run, and the transmission items give askRead and askSend to
 * DepositCommands.
 */
#include "gui/exchange/TFormKaucje.h"

#include "gui/grid/THbDBGrid.h"
#include "gui/grid/TableModel.h"

#include <QMenuBar>

namespace zelny {

TFormKaucje::TFormKaucje(EditorContext c)
    : TFormEditor(c, c.dm.MDKaucje, "FormKaucje", "Kaucje", {"Numer", "Cena", "LDWw", "LDIw", "LDWz", "LDIz"},
                  {"LDWw", "LDIw", "LDWz", "LDIz"}),
      commands(c.dm, c.profile, c.dialogs, c.files, c.numbers) {
    grid()->setAlwaysEditing(true);
    model()->setRowColour([this](int row) { return context_.dm.checkDepositRow(table_, row, false); });

    QMenu* edycja = menuBar()->addMenu("&Edycja");
    // Unlike the groups and codes editors, AddDeposit takes only the data module.
    auto add = [this] { addRecord([this] { return AddDeposit(context_.dm); }, "Cena"); };
    MIDodaj = addItem(edycja, "MIDodaj", "Dodaj opakowanie (Enter)", {}, add);
    MIWstaw = addItem(edycja, "MIWstaw", "Wstaw opakowanie", QKeySequence(Qt::Key_Insert),
                      [this] { insertRecord(); });
    MIUsun = addItem(edycja, "MIUsun", "Usuń opakowanie/a", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                     [this] { deleteRecord(); });
    MIUsunWszystkie = addItem(edycja, "MIUsunWszystkie", "Usuń wszystkie opakowania", {},
                              [this] { context_.dm.ConfirmClearAll(context_.dialogs, "kaucje", table_); });
    edycja->addSeparator();
    MIEksportuj = addItem(edycja, "MIEksportuj", "Eksportuj do arkusza…", {}, [this] { exportSheet(); });
    MIImportuj = addItem(edycja, "MIImportuj", "Importuj z arkusza…", {}, [this] { importSheet(); });
    QMenu* transmisja = menuBar()->addMenu("&Transmisja");
    MIOdczytaj = addItem(transmisja, "MIOdczytaj", "Odczytaj kaucje z kasy", {},
                         [this] { commands.Read([this] { return askRead(); }); });
    MIWyslij = addItem(transmisja, "MIWyslij", "Wyślij kaucje do kasy", {},
                       [this] { commands.Send([this] { return askSend(); }); });
    // askSend(false) leaves the register choice out of sending changes.
    MIWyslijZmiany = addChangedSend(
        transmisja, [this] { commands.SendChanges([this] { return askSend(false); }, false); },
        [this] { return commands.MirrorStatus(); });
    MISprawdz = addItem(nullptr, "MISprawdz", "&Sprawdź poprawność danych", {}, [this] { commands.Check(); });
    enterKey_ = [add](QKeyEvent*) {
        add();
        return true;
    };
    resize(680, 360);
}

} // namespace zelny
