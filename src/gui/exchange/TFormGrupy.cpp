/*
 * The groups editor on MDGrupy. The grid is always editing, RodzajSprz has a fixed pick list, VAT
 * has one built from the profile's letters, and rows are coloured by the data module's group
 * check. Every edit, transmission and check item runs through the base window's run. Enter adds a
 * group and opens its editor on Nazwa. The VAT list is rebuilt each time the window becomes
 * active.
 */
#include "gui/exchange/TFormGrupy.h"

#include "gui/grid/THbDBGrid.h"
#include "gui/grid/TableModel.h"

#include <QEvent>
#include <QMenuBar>
#include <algorithm>

namespace zelny {

// LDW, LDI, LOW and LOI are shown but read-only. GroupCommands gets the same data module, profile,
// dialogs, files and numbers as the context.
TFormGrupy::TFormGrupy(EditorContext c)
    : TFormEditor(c, c.dm.MDGrupy, "FormGrupy", "Grupy",
                  {"Numer", "Nazwa", "VAT", "Cena", "RodzajSprz", "Limit", "LDW", "LDI", "LOW", "LOI"},
                  {"LDW", "LDI", "LOW", "LOI"}),
      commands(c.dm, c.profile, c.dialogs, c.files, c.numbers) {
    grid()->setAlwaysEditing(true);
    model()->setPickList("RodzajSprz", {"Normalna", "Natychmiast."});
    model()->setRowColour([this](int row) { return context_.dm.checkGroupRow(table_, row, false); });
    updateVatPickList();

    QMenu* edycja = menuBar()->addMenu("&Edycja");
    auto add = [this] { addRecord([this] { return AddGroup(context_.dm, context_.profile); }, "Nazwa"); };
    MIDodaj = addItem(edycja, "MIDodaj", "Dodaj grupę (Enter)", {}, add);
    MIWstaw =
        addItem(edycja, "MIWstaw", "Wstaw grupę", QKeySequence(Qt::Key_Insert), [this] { insertRecord(); });
    MIUsun = addItem(edycja, "MIUsun", "Usuń grupę/grupy", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                     [this] { deleteRecord(); });
    MIUsunWszystkie = addItem(edycja, "MIUsunWszystkie", "Usuń wszystkie grupy", {},
                              [this] { context_.dm.ConfirmClearAll(context_.dialogs, "grupy", table_); });
    edycja->addSeparator();
    MIEksportuj = addItem(edycja, "MIEksportuj", "Eksportuj do arkusza…", {}, [this] { exportSheet(); });
    MIImportuj = addItem(edycja, "MIImportuj", "Importuj z arkusza…", {}, [this] { importSheet(); });
    QMenu* transmisja = menuBar()->addMenu("&Transmisja");
    MIOdczytaj = addItem(transmisja, "MIOdczytaj", "Odczytaj grupy z kasy", {},
                         [this] { commands.Read([this] { return askRead(); }); });
    MIWyslij = addItem(transmisja, "MIWyslij", "Wyślij grupy do kasy", {},
                       [this] { commands.Send([this] { return askSend(); }); });
    // askSend(false) keeps registers out of sending changes, and MirrorStatus gives addChangedSend
    // its status.
    MIWyslijZmiany = addChangedSend(
        transmisja, [this] { commands.SendChanges([this] { return askSend(false); }, false); },
        [this] { return commands.MirrorStatus(); });
    MISprawdz = addItem(nullptr, "MISprawdz", "&Sprawdź poprawność danych", {}, [this] { commands.Check(); });
    // enterKey_ holds a copy of add, so Enter runs the same command as the menu item and always
    // claims the key.
    enterKey_ = [add](QKeyEvent*) {
        add();
        return true;
    };
    resize(860, 480);
}

// Only digits and capitals A to Z are kept, in byte order. For example, the letters "Cb1A" give
// the list 1, A, C.
void TFormGrupy::updateVatPickList() {
    QStringList letters;
    std::string set = context_.profile.letters();
    std::sort(set.begin(), set.end());
    for (char ch : set)
        if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z')) letters << QString(QChar(ch));
    model()->setPickList("VAT", letters);
}

void TFormGrupy::changeEvent(QEvent* event) {
    // The list is rebuilt before the base handler runs, so it is current as soon as the window
    // gains focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) updateVatPickList();
    TFormEditor::changeEvent(event);
}

} // namespace zelny
