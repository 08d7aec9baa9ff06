// The groups, codes and deposits windows in the whole program: the toolbar
// opens them, Enter adds a record and opens its name, the menus run their
// commands, and the list of clashing names leads back to the editors.
#include "GuiTest.h"
#include "MessageBoxKeys.h"

#include "app/Configuration.h"
#include "app/MainFlow.h"
#include "gui/Program.h"
#include "data/TDM.h"
#include "exchange/ExchangeFiles.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormWait.h"
#include "gui/app/TFormWyslanie.h"
#include "gui/exchange/TFormGrupy.h"
#include "gui/exchange/TFormKaucje.h"
#include "gui/exchange/TFormKody.h"
#include "gui/exchange/TFormPowtNazwy.h"
#include "gui/grid/THbDBGrid.h"
#include "gui/grid/TableModel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>

namespace zelny {
namespace {

// Starts the whole Program with settings in a private temporary home, waits until startup has
// finished, then empties the three tables and forgets what startup reported, so every test begins
// from empty editors.
class EditorsTest : public ::testing::Test {
protected:
    // realBoxes: the program's own message boxes come up, answered by keys.
    explicit EditorsTest(bool realBoxes = false) {
        // QSettings and data paths on this platform follow the XDG variables, so the program reads
        // and writes only inside the temporary directory.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QDir().mkpath(home.path() + "/config/KWOR S.C.");
        // Presets the register kind KindA277 under the key 1.0/Kasa in the settings file, so the
        // program starts with that model already configured.
        QSettings(home.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat)
            .setValue("1.0/Kasa", KindA277);
        ProgramOptions options;
        options.programDir = qEnvironmentVariable("ZELNY_BIN");
        // Program calls this with its own wait window. With realBoxes it gets a plain QtDialogs,
        // and the boxes member answers the real boxes. Otherwise it gets the scripted dialogs;
        // ownership passes to the program, and dialogs keeps a non-owning pointer that is valid
        // while program lives.
        options.makeDialogs = [this, realBoxes](TFormWait& wait) -> std::unique_ptr<QtDialogs> {
            if (realBoxes) return std::make_unique<QtDialogs>(wait);
            auto d = std::make_unique<test::ScriptedQtDialogs>(wait);
            dialogs = d.get();
            return d;
        };
        program = std::make_unique<Program>(std::move(options));
        program->show();
        // The flow must have shown once and the wait window must be gone; until then, startup may
        // still be filling the tables cleared below.
        EXPECT_TRUE(test::processUntil(
            [&] { return program->flow().shownOnce() && !program->formWait().isVisible(); }, 10000));
        dm().MDGrupy.clear();
        dm().MDKody.clear();
        dm().MDKaucje.clear();
        // dialogs stays null in the real-box variant, so only the scripted record is cleared
        // there.
        if (dialogs) dialogs->messages.clear();
        boxes.texts.clear();
    }
    // The program goes first, while the temporary home and the box answerer it may still use are
    // alive.
    ~EditorsTest() override { program.reset(); }

    TDM& dm() { return program->dm(); }
    void open(QToolButton* button, QWidget& window) {
        // A failed ASSERT in this helper returns from the helper only; the calling test carries
        // on.
        ASSERT_TRUE(button->isEnabled());
        button->click();
        ASSERT_TRUE(test::processUntil([&] { return window.isVisible(); }));
    }
    // The open cell editor of a grid.
    static QLineEdit* cellEditor(THbDBGrid& grid) {
        // Only a visible line edit counts: a hidden one in the viewport is not an open editor.
        for (QLineEdit* e : grid.viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    // What the person was told: the real boxes answered, or the script's record.
    // Refused values are reported once the grid has settled.
    std::vector<std::string> told() const {
        // Queued events run first, so a refusal the grid reports late is already in the record.
        QApplication::processEvents();
        // In the real-box variant the texts come from the key answerer; otherwise they come from
        // the scripted message record.
        if (!dialogs) return boxes.texts;
        std::vector<std::string> t;
        for (const auto& m : dialogs->messages)
            t.push_back(m.text);
        return t;
    }

    // Opens an editor and gives its grid the keyboard.
    void openForTyping(QToolButton* button, TFormEditor& form) {
        open(button, form);
        form.activateWindow();
        // Key clicks go to the focused widget, so the window must really be active before its grid
        // takes the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.grid()->setFocus();
    }
    // Appends records with these numbers to a table, posted.
    static void addRecords(Table& t, std::initializer_list<int> numbers) {
        // Numer and Cena are set on every table, and Grupa and Nazwa only where the table has the
        // field. Each record is posted, so the table is left in browse state.
        for (int n : numbers) {
            t.append();
            t.setInteger("Numer", n);
            if (t.fieldIndex("Grupa") >= 0) t.setInteger("Grupa", 1);
            if (t.fieldIndex("Nazwa") >= 0) t.setText("Nazwa", "Towar " + std::to_string(n));
            t.setText("Cena", "1");
            t.post();
        }
    }
    // Keys typed as a person does: each reaches the widget that has the focus.
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void type(const char* text) {
        // Each character goes to whatever has the focus at that moment, so a Tab typed earlier
        // moves where later keys land.
        for (const char* c = text; *c; ++c)
            QTest::keyClick(focused(), *c);
    }
    // The text of the cell editor that has the focus (a line edit, or the
    // line of a combo box).
    static QString editedText() {
        // The combo box is tried first, since a VAT cell edits through one. The placeholder text
        // makes an expectation fail visibly when no editor has the focus.
        if (auto* box = qobject_cast<QComboBox*>(focused())) return box->currentText();
        if (auto* line = qobject_cast<QLineEdit*>(focused())) return line->text();
        return "<no cell editor>";
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focused(), key, modifiers);
    }
    std::vector<int> selectedRows(THbDBGrid& grid) const {
        std::vector<int> rows;
        for (const QModelIndex& i : grid.selectionModel()->selectedRows())
            rows.push_back(i.row());
        // Sorted, so the comparison does not depend on the order in which rows were selected.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    QTemporaryDir home;
    test::MessageBoxKeys boxes;
    std::unique_ptr<Program> program;
    test::ScriptedQtDialogs* dialogs = nullptr;
};

// The same fixture with the program's real message boxes, answered by keys.
class EditorsWithBoxesTest : public EditorsTest {
protected:
    EditorsWithBoxesTest() : EditorsTest(true) {}
};

TEST_F(EditorsTest, ToolbarOpensTheEditorsAndFollowsTheDepositTable) {
    TFormMain& main = program->formMain();
    open(main.TBGrupy, program->formGrupy());
    open(main.TBKody, program->formKody());
    open(main.TBKaucje, program->formKaucje());
    EXPECT_EQ(program->formGrupy().windowTitle(), "Grupy");
    EXPECT_TRUE(main.TBRaporty->isEnabled());

    // With false as the second argument the deposits button disables and the open deposits window
    // closes, while Grupy stays open.
    program->configuration().Accept(KindA277, false, 0);
    EXPECT_FALSE(main.TBKaucje->isEnabled());
    EXPECT_FALSE(program->formKaucje().isVisible());
    EXPECT_TRUE(program->formGrupy().isVisible());
}

TEST_F(EditorsTest, EnterAddsAGroupAndOpensItsName) {
    TFormGrupy& form = program->formGrupy();
    open(program->formMain().TBGrupy, form);
    THbDBGrid& grid = *form.grid();
    // Enter on the grid appends group 1 and opens its Nazwa cell for typing.
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(dm().MDGrupy.recordCount(), 1);
    EXPECT_TRUE(grid.editing());
    EXPECT_EQ(grid.currentIndex().column(), form.model()->columnOf("Nazwa"));
    QLineEdit* editor = cellEditor(grid);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Pieczywo");
    QTest::keyClick(editor, Qt::Key_Return); // commits and adds group 2
    ASSERT_EQ(dm().MDGrupy.recordCount(), 2);
    EXPECT_EQ(dm().MDGrupy.textAt(0, "Nazwa"), "Pieczywo");
    EXPECT_EQ(dm().MDGrupy.integerAt(1, "Numer"), 2);
    // The new group 2 is current; its number follows the last one, 1 + 1.
    EXPECT_EQ(grid.currentIndex().row(), 1);

    // The VAT pick list holds the model's letters only.
    EXPECT_EQ(form.model()->pickList(form.model()->columnOf("VAT")),
              QStringList({"A", "B", "C", "D", "E", "F", "G"}));

    // Ctrl+Del in the open cell is the window's: the new group goes.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_NE(cellEditor(grid), nullptr);
    // Ctrl+Del sent to the open cell still reaches the window's delete command: the count falls
    // from 2 to 1.
    QTest::keyClick(cellEditor(grid), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dm().MDGrupy.recordCount(), 1);
    form.MISprawdz->trigger();
    EXPECT_EQ(told(), std::vector<std::string>{"Grupy poprawne."});
}

TEST_F(EditorsTest, ACommandTakesTheTextOfAnOpenCellFirst) {
    TFormGrupy& form = program->formGrupy();
    open(program->formMain().TBGrupy, form);
    form.MIDodaj->trigger();
    QLineEdit* editor = cellEditor(*form.grid());
    ASSERT_NE(editor, nullptr);
    // The text is set in the editor but not committed; the command must store it, and post the
    // record, before it checks.
    editor->setText("Nabiał");
    form.MISprawdz->trigger();
    EXPECT_EQ(dm().MDGrupy.textAt(0, "Nazwa"), "Nabiał");
    EXPECT_EQ(dm().MDGrupy.state(), TableState::Browse);
    EXPECT_EQ(told(), std::vector<std::string>{"Grupy poprawne."});

    // Escape drops a new record.
    form.MIDodaj->trigger();
    ASSERT_EQ(dm().MDGrupy.recordCount(), 2);
    // The editor is closed first, so Escape reaches the grid and drops the unposted record: the
    // count goes from 2 to 1.
    form.grid()->commitEdit();
    QTest::keyClick(form.grid(), Qt::Key_Escape);
    EXPECT_EQ(dm().MDGrupy.recordCount(), 1);
}

TEST_F(EditorsTest, TheProgramClosesTheEditorsFirstAndStaysOnABrokenRule) {
    TFormGrupy& form = program->formGrupy();
    open(program->formMain().TBGrupy, form);
    form.MIDodaj->trigger();
    form.grid()->commitEdit();
    dm().MDGrupy.setNull("Numer"); // required
    // A required Numer left null makes the close refused: the editor and the main window stay up,
    // and the field's message is shown.
    EXPECT_FALSE(program->formMain().close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(program->formMain().isVisible());
    EXPECT_EQ(told(), std::vector<std::string>{"Pole \"Numer\" musi posiadać wartość"});

    dm().MDGrupy.setInteger("Numer", 1);
    dialogs->answers = {Dialogs::Answer::No}; // do not save
    // With Numer valid again and the save question answered No, the close goes through and the
    // record ends up posted.
    EXPECT_TRUE(program->formMain().close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(dm().MDGrupy.state(), TableState::Browse);
}

TEST_F(EditorsTest, CodesDeleteTheSelectedRowsAndNeedASelectionToSend) {
    TFormKody& form = program->formKody();
    open(program->formMain().TBKody, form);
    // Four codes, numbered 1 to 4, are posted straight into the table; nothing is selected in the
    // grid.
    for (int n = 1; n <= 4; ++n) {
        dm().MDKody.append();
        dm().MDKody.setInteger("Numer", n);
        dm().MDKody.setText("Cena", "1");
        dm().MDKody.setInteger("Grupa", 1);
        dm().MDKody.post();
    }
    form.MIWyslijZaznaczone->trigger();
    EXPECT_EQ(told(), std::vector<std::string>{"Nie zaznaczyłeś żadnych kodów !"});

    THbDBGrid& grid = *form.grid();
    // Rows 3 and 1 hold codes 4 and 2, so the question counts 2 selected codes.
    for (int row : {3, 1})
        grid.selectionModel()->select(form.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Deleting in the register asks first; "Nie" sends nothing.
    dialogs->answers = {Dialogs::Answer::No};
    form.SkasujZaznaczone->trigger();
    ASSERT_EQ(dialogs->questions.size(), 1u);
    EXPECT_EQ(dialogs->questions[0].text, "Czy na pewno skasować w kasie 2 zaznaczonych kodów?");
    EXPECT_TRUE(dialogs->questions[0].destructive);
    // Answering No stops before any exchange: the wait window never came up.
    EXPECT_FALSE(program->formWait().isVisible());

    form.MIUsunKody->trigger();
    // The selected rows go, codes 2 and 4, leaving codes 1 and 3 in their order.
    ASSERT_EQ(dm().MDKody.recordCount(), 2);
    EXPECT_EQ(dm().MDKody.integerAt(0, "Numer"), 1);
    EXPECT_EQ(dm().MDKody.integerAt(1, "Numer"), 3);
}

TEST_F(EditorsTest, ClashingNamesAreListedAndLeadToTheirEditor) {
    dm().MDGrupy.append();
    dm().MDGrupy.setInteger("Numer", 3);
    dm().MDGrupy.setText("Nazwa", "Ala");
    dm().MDGrupy.post();
    dm().MDKody.append();
    dm().MDKody.setInteger("Numer", 17);
    // A group "Ala" and a code "A L A" are meant to clash; the check lists both, and row 0's
    // NazwaInt is "ALA".
    dm().MDKody.setText("Nazwa", "A L A");
    dm().MDKody.setInteger("Grupa", 1);
    dm().MDKody.setText("Cena", "2");
    dm().MDKody.post();

    TFormKody& kody = program->formKody();
    open(program->formMain().TBKody, kody);
    kody.MISprawdz->trigger();
    EXPECT_EQ(told(), std::vector<std::string>{"Nazwy kodów i grup nie mogą się powtarzać !"});
    TFormPowtNazwy& list = program->formPowtNazwy();
    ASSERT_TRUE(list.isVisible());
    ASSERT_EQ(dm().MDPowtNazwy.recordCount(), 2);
    EXPECT_EQ(dm().MDPowtNazwy.textAt(0, "NazwaInt"), "ALA");

    // The list picks whole rows: the current one is shown selected, and a
    // key moves the selection with it.
    THbDBGrid& listGrid = *list.GridPowtNazwy;
    // The list's current record is the only selected row.
    EXPECT_EQ(selectedRows(listGrid), std::vector<int>{dm().MDPowtNazwy.currentRow()});
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    listGrid.setFocus();
    // Ctrl+Home and then Down make row 1 both the selected row and the table's current row.
    QTest::keyClick(&listGrid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&listGrid, Qt::Key_Down);
    EXPECT_EQ(selectedRows(listGrid), std::vector<int>{1});
    EXPECT_EQ(dm().MDPowtNazwy.currentRow(), 1);

    // "A L A" sorts before "Ala": the group is the second row.
    EXPECT_EQ(dm().MDPowtNazwy.integerAt(1, "NrTabeli"), 0);
    dm().MDPowtNazwy.moveTo(1);
    // Jumping from the group's row opens Grupy with group 3 current.
    list.jumpToRow();
    EXPECT_TRUE(program->formGrupy().isVisible());
    EXPECT_EQ(dm().MDGrupy.integerAt(dm().MDGrupy.currentRow(), "Numer"), 3);

    dm().MDKody.first();
    dm().MDKody.edit();
    dm().MDKody.setText("Nazwa", "Ola");
    dm().MDKody.post();
    // After the code is renamed "Ola", a refresh finds no clash and the list empties.
    list.MIOdswiez->trigger();
    EXPECT_EQ(dm().MDPowtNazwy.recordCount(), 0);
}

TEST_F(EditorsTest, DepositsAddAfterTheCurrentOneAndCheck) {
    TFormKaucje& form = program->formKaucje();
    open(program->formMain().TBKaucje, form);
    form.MIDodaj->trigger();
    EXPECT_EQ(form.grid()->currentIndex().column(), form.model()->columnOf("Cena"));
    QLineEdit* editor = cellEditor(*form.grid());
    ASSERT_NE(editor, nullptr);
    // Typed with a comma, the price is stored with a point: "0,50" becomes "0.5". The Enter that
    // commits it also adds a second deposit, which MIUsun then removes.
    QTest::keyClicks(editor, "0,50");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(dm().MDKaucje.recordCount(), 2);
    EXPECT_EQ(dm().MDKaucje.textAt(0, "Cena"), "0.5");
    form.MIUsun->trigger();
    form.MISprawdz->trigger();
    EXPECT_EQ(told(), std::vector<std::string>{"Kaucje poprawne."});
}

TEST_F(EditorsTest, ChecksAndWritesKeepTheSelection) {
    TFormKody& form = program->formKody();
    addRecords(dm().MDKody, {1, 2, 3, 4, 5, 6});
    openForTyping(program->formMain().TBKody, form);
    THbDBGrid& grid = *form.grid();
    // Ctrl+Home and two Downs reach row 2, and two Shift+Downs extend the selection to rows 2, 3
    // and 4.
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(selectedRows(grid), (std::vector<int>{2, 3, 4}));
    const std::vector<Bookmark> picked = grid.selectedBookmarks();
    ASSERT_EQ(picked.size(), 3u);

    form.MISprawdz->trigger(); // walks the codes, then scans the names
    EXPECT_EQ(told(), std::vector<std::string>{"Kody poprawne."});
    EXPECT_EQ(selectedRows(grid), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(grid.selectedBookmarks(), picked);
    // The current row is 4, where the last Shift+Down left the cursor.
    EXPECT_EQ(dm().MDKody.currentRow(), 4);

    // The walks of a send: the check of the selection and the exchange file.
    dm().CheckAll(dm().MDKody, &picked, [&](bool raise) { return dm().CheckCodeRecord(raise); });
    WriteExchangeFile(home.filePath("kody.txt").toStdString(), dm().MDKody, nullptr,
                      [](const Table& t) { return FormatCodeRecord(t); });
    QApplication::processEvents();
    EXPECT_EQ(grid.selectedBookmarks(), picked);

    // Ctrl+A picks every row; a check keeps them all.
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(grid.selectedBookmarks().size(), 6u);
    form.MISprawdz->trigger();
    EXPECT_EQ(grid.selectedBookmarks().size(), 6u);
}

TEST_F(EditorsTest, AFailedCheckShowsTheRecordItStoppedAt) {
    TFormKaucje& form = program->formKaucje();
    // The second 2, at row 3, is the first duplicate number; the table, the grid's current row and
    // its selection all stop there, with the focus in the grid.
    addRecords(dm().MDKaucje, {1, 2, 3, 2, 5});
    openForTyping(program->formMain().TBKaucje, form);
    THbDBGrid& grid = *form.grid();
    form.MISprawdz->trigger();
    EXPECT_EQ(told(), std::vector<std::string>{"Numery nie mogą się powtarzać."});
    EXPECT_EQ(dm().MDKaucje.currentRow(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    EXPECT_EQ(selectedRows(grid), std::vector<int>{3});
    EXPECT_TRUE(grid.hasFocus() || grid.isAncestorOf(QApplication::focusWidget()));
}

TEST_F(EditorsTest, AltAndCtrlKeysNeverTypeIntoACell) {
    TFormKody& form = program->formKody();
    addRecords(dm().MDKody, {1});
    openForTyping(program->formMain().TBKody, form);
    THbDBGrid& grid = *form.grid();
    grid.setCurrentIndex(form.model()->index(0, form.model()->columnOf("Cena")));
    // Alt+W and Ctrl+E on the Cena cell open no editor and leave the table in browse state, while
    // a plain digit opens the editor with that digit.
    QTest::keyClick(&grid, Qt::Key_W, Qt::AltModifier);
    QTest::keyClick(&grid, Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(grid.editing());
    EXPECT_EQ(dm().MDKody.state(), TableState::Browse);
    QTest::keyClick(&grid, Qt::Key_7); // a plain key still types
    ASSERT_TRUE(grid.editing());
    ASSERT_NE(cellEditor(grid), nullptr);
    EXPECT_EQ(cellEditor(grid)->text(), "7");

    // Nor into a cell editor that is open already.
    TFormKaucje& kaucje = program->formKaucje();
    addRecords(dm().MDKaucje, {1});
    openForTyping(program->formMain().TBKaucje, kaucje);
    kaucje.grid()->editCurrent("Cena");
    QLineEdit* editor = cellEditor(*kaucje.grid());
    ASSERT_NE(editor, nullptr);
    editor->setText("2");
    // In an editor that is already open, Alt and Ctrl letters leave the text "2" as it was.
    QTest::keyClick(editor, Qt::Key_W, Qt::AltModifier);
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), "2");
}

TEST_F(EditorsTest, ANameStopsAtItsWidthAndAVatLetterReplacesTheValue) {
    TFormGrupy& form = program->formGrupy();
    openForTyping(program->formMain().TBGrupy, form);
    THbDBGrid& grid = *form.grid();
    QTest::keyClick(&grid, Qt::Key_Return); // group 1, its name open
    QLineEdit* name = cellEditor(grid);
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, "Pieczywo mieszane");
    // The name field holds 16 characters: of the 17 typed, the last "e" is dropped.
    EXPECT_EQ(name->text(), "Pieczywo mieszan");
    QTest::keyClick(name, Qt::Key_Tab); // to VAT
    EXPECT_EQ(dm().MDGrupy.textAt(0, "Nazwa"), "Pieczywo mieszan");
    ASSERT_EQ(grid.currentIndex().column(), form.model()->columnOf("VAT"));
    auto* vat = qobject_cast<QComboBox*>(focused());
    ASSERT_NE(vat, nullptr);
    // With the cursor after the letter, typing "c" replaces the value with "C" instead of
    // appending to it.
    vat->lineEdit()->setCursorPosition(1); // after the letter, as a click leaves it
    type("c");
    EXPECT_EQ(editedText(), "C");
    press(Qt::Key_Tab);
    EXPECT_EQ(dm().MDGrupy.textAt(0, "VAT"), "C");
    EXPECT_TRUE(told().empty());

    // A letter the model does not have gets the field's message.
    press(Qt::Key_Backtab, Qt::ShiftModifier); // back to VAT
    ASSERT_EQ(grid.currentIndex().column(), form.model()->columnOf("VAT"));
    type("z");
    EXPECT_EQ(editedText(), "Z");
    // "Z" is refused with the field's message, and the stored VAT stays "C".
    press(Qt::Key_Tab);
    EXPECT_EQ(told(),
              std::vector<std::string>{
                  "\"Z\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do G."});
    EXPECT_EQ(dm().MDGrupy.textAt(0, "VAT"), "C");
}

TEST_F(EditorsWithBoxesTest, ARefusedValueKeepsTheOtherEdits) {
    TFormKody& form = program->formKody();
    addRecords(dm().MDKody, {1, 2});
    openForTyping(program->formMain().TBKody, form);
    THbDBGrid& grid = *form.grid();
    const auto cell = [&](int row, const char* f) {
        return form.model()->index(row, form.model()->columnOf(f));
    };
    grid.setCurrentIndex(cell(0, "Nazwa"));
    type("Bulka");
    press(Qt::Key_Tab); // to Grupa
    type("x");
    // The real box reports the refused "x"; the Nazwa already typed in row 0 must survive it.
    press(Qt::Key_Tab); // refused
    EXPECT_EQ(told(), std::vector<std::string>{
                          "\"x\" nie jest poprawną wartością całkowitoliczbową dla pola \"Grupa\""});
    // The offscreen platform gives the window no focus back when a box closes.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    grid.setFocus();
    grid.setCurrentIndex(cell(1, "Cena"));
    type("2,5");
    // Up commits the row-1 price. Row 0 keeps "Bulka", and Grupa keeps the 1 set by addRecords;
    // one box was shown in all.
    press(Qt::Key_Up);
    EXPECT_EQ(dm().MDKody.textAt(0, "Nazwa"), "Bulka");
    EXPECT_EQ(dm().MDKody.integerAt(0, "Grupa"), 1);
    EXPECT_EQ(dm().MDKody.textAt(1, "Cena"), "2.5");
    EXPECT_EQ(told().size(), 1u);
}

TEST_F(EditorsTest, EscapeAfterTabKeepsANewRecordWithTypedValuesInEveryEditor) {
    struct Case {
        QToolButton* button;
        TFormEditor* form;
        Table* table;
        const char* typed;
    };
    TFormMain& main = program->formMain();
    for (const Case& c : {Case{main.TBKaucje, &program->formKaucje(), &dm().MDKaucje, "0,75"},
                          Case{main.TBKody, &program->formKody(), &dm().MDKody, "Mleko"},
                          Case{main.TBGrupy, &program->formGrupy(), &dm().MDGrupy, "Nabial"}}) {
        // The window title is added to any failure, telling which of the three editors it came
        // from.
        SCOPED_TRACE(c.form->windowTitle().toStdString());
        addRecords(*c.table, {1, 2});
        openForTyping(c.button, *c.form);
        THbDBGrid& grid = *c.form->grid();
        QTest::keyClick(&grid, Qt::Key_Return); // adds record 3, its editor open
        ASSERT_EQ(c.table->recordCount(), 3);
        QLineEdit* editor = cellEditor(grid);
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, c.typed);
        // Tab commits the typed value and moves to the next cell of the new record 3.
        QTest::keyClick(editor, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // The focus may be gone after the Tab, so the grid takes the Escape then; two Escapes
        // still leave record 3, numbered 3.
        QTest::keyClick(focus ? focus : &grid, Qt::Key_Escape);
        if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, Qt::Key_Escape);
        EXPECT_EQ(c.table->recordCount(), 3);
        EXPECT_EQ(c.table->integerAt(2, "Numer"), 3);

        // A new record left untouched still goes with Escape.
        QTest::keyClick(&grid, Qt::Key_Return);
        ASSERT_EQ(c.table->recordCount(), 4);
        // An untouched new record, 4, goes after two Escapes, and the count returns to 3.
        if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, Qt::Key_Escape);
        if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, Qt::Key_Escape);
        EXPECT_EQ(c.table->recordCount(), 3);
        // Hidden, so that opening the next editor waits for its own window to appear.
        c.form->hide();
    }
    EXPECT_TRUE(told().empty());
}

TEST_F(EditorsWithBoxesTest, AFailureIsShownOnceAndClearAllAsksFirst) {
    TFormKaucje& form = program->formKaucje();
    addRecords(dm().MDKaucje, {1});
    openForTyping(program->formMain().TBKaucje, form);
    THbDBGrid& grid = *form.grid();
    // Insert opens a new record in Insert state; Enter in its editor tries to post it without a
    // Numer, and the box comes up once.
    QTest::keyClick(&grid, Qt::Key_Insert);
    ASSERT_EQ(dm().MDKaucje.state(), TableState::Insert);
    ASSERT_NE(cellEditor(grid), nullptr);
    QTest::keyClick(cellEditor(grid), Qt::Key_Return);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Pole \"Numer\" musi posiadać wartość"});

    boxes.texts.clear();
    // A check over the unposted record reports the same field message, once.
    form.MISprawdz->trigger();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Pole \"Numer\" musi posiadać wartość"});

    // Clearing all asks, and Enter answers "Nie": nothing goes.
    boxes.texts.clear();
    form.MIUsunWszystkie->trigger();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Czy chcesz usunąć wszystkie kaucje ?"});
    // Enter picks the default "Nie", so the posted record and the new one, 2 in all, stay.
    EXPECT_EQ(dm().MDKaucje.recordCount(), 2);

    boxes.texts.clear();
    // T answers "Tak": the table empties and returns to browse state.
    boxes.keys = {Qt::Key_T};
    form.MIUsunWszystkie->trigger();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Czy chcesz usunąć wszystkie kaucje ?"});
    EXPECT_TRUE(dm().MDKaucje.isEmpty());
    EXPECT_EQ(dm().MDKaucje.state(), TableState::Browse);
}


// "Wyślij zmiany do kasy": with nothing known of the register a full send is
// offered; against a known state only what differs would go, the codes the
// document lacks are deleted only with the tick box and after a question
// whose default is "Nie"; the status line tells what is known and since when.
TEST_F(EditorsTest, ChangedSendComparesWithWhatTheRegisterIsKnownToHold) {
    TFormKody& form = program->formKody();
    open(program->formMain().TBKody, form);
    addRecords(dm().MDKody, {1, 2, 3});
    auto* status = form.findChild<QLabel*>("LStanKasy");
    ASSERT_TRUE(status);
    EXPECT_TRUE(program->formWyslanie().findChild<QCheckBox*>("CBSprawdz"));

    // Nothing is yet known of the register, so the send asks whether to do a full send; the answer
    // No stops it, and the status line says the state is unknown.
    dialogs->answers = {Dialogs::Answer::No};
    form.MIWyslijZmiany->trigger();
    ASSERT_EQ(dialogs->questions.size(), 1u);
    EXPECT_NE(dialogs->questions[0].text.find("Program nie wie, co zawiera kasa"), std::string::npos);
    EXPECT_NE(status->text().toStdString().find("Stan kasy nieznany"), std::string::npos);

    // The register holds codes 1 to 3 as the editor has them, and code 9.
    MirrorRecords held;
    Table& codes = dm().MDKody;
    // Each code is stored under its Numer in the form FormatCodeRecord gives it, so codes 1 to 3
    // match the document exactly; code 9 is added on the register side only.
    for (int row = 0; row < codes.recordCount(); ++row) {
        codes.gotoBookmark(codes.bookmarkAt(row));
        held[static_cast<int>(codes.asInteger("Numer"))] = FormatCodeRecord(codes);
    }
    held[9] = "   9, 1,01,     1.00,Stary           ,";
    // The held records go into the mirror under key 1, marked as coming from a read.
    form.commands.operations.mirror->replace(1, held, MirrorSource::Read);

    dialogs->questions.clear();
    // Nothing differs, so there is no question; the message says the register already has all the
    // data and names code 9 as absent from the document.
    form.MIWyslijZmiany->trigger();
    EXPECT_TRUE(dialogs->questions.empty());
    ASSERT_FALSE(dialogs->messages.empty());
    const std::string nothing = dialogs->messages.back().text;
    EXPECT_NE(nothing.find("Kasa ma już wszystkie dane dokumentu (stan kasy z odczytu "), std::string::npos)
        << nothing;
    EXPECT_NE(nothing.find("których nie ma w dokumencie: 9."), std::string::npos) << nothing;
    EXPECT_NE(status->text().toStdString().find("Stan kasy z odczytu"), std::string::npos)
        << status->text().toStdString();

    // With the tick box the missing code is to be deleted: asked first, "Nie" stops it all.
    form.MIUsunBrakujace->setChecked(true);
    dialogs->answers = {Dialogs::Answer::No};
    form.MIWyslijZmiany->trigger();
    ASSERT_EQ(dialogs->questions.size(), 1u);
    EXPECT_TRUE(dialogs->questions[0].destructive);
    EXPECT_EQ(dialogs->questions[0].text,
              "W kasie są kody, których nie ma w dokumencie: 9.\r\nCzy na pewno skasować w kasie 1 kodów?");
    EXPECT_FALSE(program->formWait().isVisible());
    EXPECT_EQ(form.commands.operations.mirror->load(1)->records, held);

    // The whole table is still checked before anything is compared.
    codes.gotoBookmark(codes.bookmarkAt(1));
    codes.edit();
    // Row 1 now repeats Numer 1, so the whole-table check fails with the duplicate-number message
    // before any comparison, and no question is asked.
    codes.setInteger("Numer", 1);
    codes.post();
    dialogs->questions.clear();
    dialogs->messages.clear();
    form.MIWyslijZmiany->trigger();
    EXPECT_TRUE(dialogs->questions.empty());
    EXPECT_EQ(told(), std::vector<std::string>{"Numery nie mogą się powtarzać."});
}

} // namespace
} // namespace zelny
