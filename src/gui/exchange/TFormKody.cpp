/*
 * The codes editor on MDKody. Unlike the other editors, its grid is not kept editing and selects
 * whole rows, so delete and the selected-code transmission items can act on a selection passed as
 * bookmarks. Enter adds a code and opens its editor on Nazwa. RodzajCeny has a fixed pick list,
 * and rows are coloured by checkCodeRow.
 */
#include "gui/exchange/TFormKody.h"

#include "gui/grid/THbDBGrid.h"
#include "gui/grid/TableModel.h"

#include <QMenuBar>

namespace zelny {

TFormKody::TFormKody(EditorContext c)
    : TFormEditor(c, c.dm.MDKody, "FormKody", "Kody",
                  {"Numer", "Nazwa", "Grupa", "Cena", "RodzajCeny", "LDW", "LDI"}, {"LDW", "LDI"}),
      commands(c.dm, c.profile, c.dialogs, c.files, c.numbers) {
    model()->setPickList("RodzajCeny", {"Program.", "Wprowadz."});
    // Whole rows are picked (Ctrl and Shift add to the pick).
    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    model()->setRowColour([this](int row) { return context_.dm.checkCodeRow(table_, row, false); });

    QMenu* edycja = menuBar()->addMenu("&Edycja");
    auto add = [this] { addRecord([this] { return AddCode(context_.dm, context_.profile); }, "Nazwa"); };
    MIDodajKod = addItem(edycja, "MIDodajKod", "Dodaj kod (Enter)", {}, add);
    MIWstawjKod =
        addItem(edycja, "MIWstawjKod", "Wstaw kod", QKeySequence(Qt::Key_Insert), [this] { insertRecord(); });
    MIUsunKody = addItem(edycja, "MIUsunKody", "Usuń kod(y)", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                         [this] { deleteCodes(); });
    MIUsunWszystkieKody = addItem(edycja, "MIUsunWszystkieKody", "Usuń wszystkie kody", {},
                                  [this] { context_.dm.ConfirmClearAll(context_.dialogs, "kody", table_); });
    edycja->addSeparator();
    MIEksportuj = addItem(edycja, "MIEksportuj", "Eksportuj do arkusza…", {}, [this] { exportSheet(); });
    MIImportuj = addItem(edycja, "MIImportuj", "Importuj z arkusza…", {}, [this] { importSheet(); });
    QMenu* transmisja = menuBar()->addMenu("&Transmisja");
    MIOdczyt = addItem(transmisja, "MIOdczyt", "Odczytaj kody z kasy", {},
                       [this] { commands.Read([this] { return askRead(); }); });
    MIWyslanie = addItem(transmisja, "MIWyslanie", "Wyślij kody do kasy", {},
                         [this] { commands.Send([this] { return askSend(); }); });
    // Sending the selected codes never offers registers, because askSend is called with false.
    MIWyslijZaznaczone =
        addItem(transmisja, "MIWyslijZaznaczone", "Wyślij zaznaczone kody do kasy", {},
                [this] { commands.SendSelected(grid()->selectedBookmarks(), [this] { return askSend(false); }); });
    SkasujZaznaczone = addItem(transmisja, "SkasujZaznaczone", "Skasuj zaznaczone kody w kasie", {},
                               [this] { commands.DeleteSelected(grid()->selectedBookmarks()); });
    MISprawdz = addItem(nullptr, "MISprawdz", "&Sprawdź poprawność danych", {}, [this] { commands.Check(); });
    enterKey_ = [add](QKeyEvent*) {
        add();
        return true;
    };
    resize(720, 520);
}

// The selected rows, or the current one when none is selected.
void TFormKody::deleteCodes() {
    // The selection is read before run, and the lambda captures it by reference, which holds
    // because run calls the command before returning.
    const std::vector<Bookmark> selection = grid()->selectedBookmarks();
    if (selection.empty()) {
        deleteRecord();
        return;
    }
    run([this, &selection] {
        // A record in Insert state is cancelled before any row is looked up. Bookmarks whose rowOf
        // is below 0 are skipped, and the remaining rows go to a single removeRows call.
        if (table_.state() == TableState::Insert) table_.cancel();
        std::vector<int> rows;
        for (Bookmark b : selection)
            if (const int row = table_.rowOf(b); row >= 0) rows.push_back(row);
        table_.removeRows(rows);
    });
}

} // namespace zelny
