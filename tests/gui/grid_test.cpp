// The table grid over a real editor table: editing through the fields'
// conversions, sorting, the selection walk and the row colours.
#include "GuiTest.h"

#include "data/ModelProfile.h"
#include "data/TDM.h"
#include "gui/grid/THbDBGrid.h"
#include "gui/grid/TableModel.h"

#include <QBrush>
#include <QHeaderView>
#include <QSettings>
#include <QTest>

namespace zelny {
namespace {

// Tests a TableModel over the data module's MDGrupy table, viewed through a THbDBGrid, by adding
// group records, opening a grid and then driving the model's setData, flags and data roles, the
// header, the selection model or key events. The fixture gives the model a read-only LDW column, a
// two-entry pick list on RodzajSprz, a row colour taken from the data module's group check, and an
// error handler that collects messages into errors, so refusals are asserted from that vector.
// Members are built in declaration order, so profile exists before dm, and dm before model, which
// takes dm.MDGrupy.
class GridTest : public ::testing::Test {
protected:
    GridTest()
        : dm(profile), model(dm.MDGrupy, {"Numer", "Nazwa", "VAT", "Cena", "RodzajSprz", "Limit", "LDW"}) {
        model.setReadOnly("LDW");
        model.setPickList("RodzajSprz", {"Normalna", "Natychmiast."});
        model.setRowColour([this](int row) { return dm.checkGroupRow(dm.MDGrupy, row, false); });
        model.setErrorHandler([this](const std::string& m) { errors.push_back(m); });
    }

    // Each call appends, fills only Numer and Nazwa, and posts, so every other field keeps what
    // the table gives a new record. The refusal check relies on this when it reads Limit as 8.
    void addGroup(int number, const std::string& name) {
        Table& t = dm.MDGrupy;
        t.append();
        t.setInteger("Numer", number);
        t.setText("Nazwa", name);
        t.post();
    }
    // Columns are found by field name through columnOf, so the tests do not depend on the order of
    // the list passed to the model.
    QModelIndex cell(int row, const char* field) { return model.index(row, model.columnOf(field)); }

    ModelProfile profile{ModelConfig{1, 0, true}}; // ER-A275P: 30 groups
    TDM dm;
    TableModel model;
    std::vector<std::string> errors;
};

TEST_F(GridTest, EditsThroughTheFieldConversionsAndShowsARefusal) {
    addGroup(1, "Pieczywo");
    THbDBGrid grid(model);

    // The pick-list text and the comma decimal are both accepted on input. Reading Cena back at
    // EditRole gives "1.5", so the field converts the comma form to the dot form.
    EXPECT_TRUE(model.setData(cell(0, "RodzajSprz"), "Natychmiast.", Qt::EditRole));
    EXPECT_TRUE(model.setData(cell(0, "Cena"), "1,5", Qt::EditRole));
    // post commits the record that the setData calls changed before the values are read back.
    dm.MDGrupy.post();
    EXPECT_EQ(model.data(cell(0, "RodzajSprz"), Qt::DisplayRole).toString(), "Natychmiast.");
    EXPECT_EQ(model.data(cell(0, "Cena"), Qt::EditRole).toString(), "1.5");

    // A non-numeric Limit is refused. setData returns false, exactly one message naming the bad
    // text reaches the error handler, and the stored value stays as it was.
    EXPECT_FALSE(model.setData(cell(0, "Limit"), "abc", Qt::EditRole));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("abc"), std::string::npos) << errors[0];
    EXPECT_EQ(dm.MDGrupy.integerAt(0, "Limit"), 8);

    // LDW was made read-only in the fixture, so it lacks the editable flag and setData refuses it
    // as well. Nazwa, which is not read-only, stays editable.
    EXPECT_FALSE(model.flags(cell(0, "LDW")) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(cell(0, "LDW"), "5", Qt::EditRole));
    EXPECT_TRUE(model.flags(cell(0, "Nazwa")) & Qt::ItemIsEditable);
    EXPECT_EQ(model.pickList(model.columnOf("RodzajSprz")), QStringList({"Normalna", "Natychmiast."}));
}

TEST_F(GridTest, LeavingARecordThatBreaksARuleStaysOnIt) {
    addGroup(1, "A");
    addGroup(2, "B");
    THbDBGrid grid(model);
    grid.setCurrentIndex(cell(0, "Nazwa"));
    // Emptying the required Numer is accepted as an edit. The rule is only checked when the grid
    // leaves the row.
    ASSERT_TRUE(model.setData(cell(0, "Numer"), "", Qt::EditRole)); // required
    // Moving the current index to another row posts row 0. The failed check reports its message
    // once and keeps both the table and the grid on row 0.
    grid.setCurrentIndex(cell(1, "Nazwa"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Pole \"Numer\" musi posiadać wartość");
    EXPECT_EQ(dm.MDGrupy.currentRow(), 0);
    EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(GridTest, TitleClickSortsIgnoringLetterCase) {
    addGroup(1, "chleb");
    addGroup(2, "Bułki");
    addGroup(3, "ASORTYMENT");
    addGroup(4, "ciasta");
    THbDBGrid grid(model);
    // Emitting the header's sectionClicked signal has the same effect as clicking the Nazwa title.
    grid.horizontalHeader()->sectionClicked(model.columnOf("Nazwa"));
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.data(cell(r, "Nazwa"), Qt::DisplayRole).toString();
    // The order ignores case: "ASORTYMENT" comes first and "chleb" precedes "ciasta" by its
    // letters alone.
    EXPECT_EQ(names, QStringList({"ASORTYMENT", "Bułki", "chleb", "ciasta"}));
}

TEST_F(GridTest, SelectionIsWalkedInPickOrderWithoutDeletedRows) {
    for (int n = 1; n <= 5; ++n)
        addGroup(n, "G" + std::to_string(n));
    THbDBGrid grid(model);
    const auto pick = [&](int row) {
        grid.selectionModel()->select(cell(row, "Numer"),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // The rows are picked out of order (3, 0, 4, 1), and selectedBookmarks must return them in
    // that pick order, not in row order.
    pick(3);
    pick(0);
    pick(4);
    pick(1);
    Table& t = dm.MDGrupy;
    const Bookmark b3 = t.bookmarkAt(3), b0 = t.bookmarkAt(0), b4 = t.bookmarkAt(4), b1 = t.bookmarkAt(1);
    EXPECT_EQ(grid.selectedBookmarks(), (std::vector<Bookmark>{b3, b0, b4, b1}));

    // Removing row 0 drops its bookmark from the walk and keeps the order of the rest. The later
    // rows shift up by one.
    t.moveTo(0);
    t.remove();
    EXPECT_EQ(grid.selectedBookmarks(), (std::vector<Bookmark>{b3, b4, b1}));

    // rowOf finds b4's row after the deletion, which is no longer row 4. Deselecting it leaves b3
    // and b1 in pick order.
    grid.selectionModel()->select(model.index(t.rowOf(b4), 0),
                                  QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.selectedBookmarks(), (std::vector<Bookmark>{b3, b1}));
}

TEST_F(GridTest, RowsTakeTheirColourFromTheRecordCheck) {
    // The profile is switched after the fixture is built, so the record check the model calls uses
    // the new limits.
    profile.ApplyModel(KindA235, true, 0); // 20 groups, deposits as groups 9 and 10
    addGroup(1, "Dobra");
    addGroup(25, "Za daleko");
    addGroup(9, "Kaucja");
    // edit reopens the current record, which is group 9, the last one added, so that its VAT can
    // be set to "+".
    dm.MDGrupy.edit();
    dm.MDGrupy.setText("VAT", "+");
    dm.MDGrupy.post();
    const auto background = [&](int row) { return model.data(cell(row, "Nazwa"), Qt::BackgroundRole); };
    // Group 1 passes the check and gets no background. Group 25 is beyond the 20 groups and shows
    // red. Group 9, edited to VAT "+", shows cyan.
    EXPECT_FALSE(background(0).isValid());
    EXPECT_EQ(background(1).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_EQ(background(2).value<QBrush>().color(), QColor(0, 255, 255));
}

TEST_F(GridTest, KeepsColumnWidthsAndOrderInTheIniFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Zelny4.INI");
    {
        THbDBGrid grid(model);
        grid.setColumnWidth(model.columnOf("Nazwa"), 177);
        grid.horizontalHeader()->moveSection(model.columnOf("Cena"), 0);
        // The layout is saved under the FormGrupy section before the first grid is destroyed at
        // the end of this scope. A second grid over the same model then restores it from the file.
        grid.saveLayout(ini, "FormGrupy");
    }
    THbDBGrid grid(model);
    grid.restoreLayout(ini, "FormGrupy");
    EXPECT_EQ(grid.columnWidth(model.columnOf("Nazwa")), 177);
    EXPECT_EQ(grid.horizontalHeader()->logicalIndex(0), model.columnOf("Cena"));
    // Moving Cena to the first position pushes the other columns one place right, so Numer is
    // second.
    EXPECT_EQ(grid.horizontalHeader()->logicalIndex(1), model.columnOf("Numer"));
}

TEST_F(GridTest, KeysReachTheWindowFirst) {
    addGroup(1, "A");
    THbDBGrid grid(model);
    std::vector<int> seen;
    // The preview sees each key before the grid does. It returns true for Return and false for
    // Down, and the test requires that both keys were still seen.
    grid.setKeyPreview([&](QKeyEvent* e) {
        seen.push_back(e->key());
        return e->key() == Qt::Key_Return;
    });
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_Return, Qt::Key_Down}));
}

} // namespace
} // namespace zelny
