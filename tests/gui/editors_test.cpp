// The groups, codes and deposits windows in the whole program: the toolbar
// opens them, Enter adds a record and opens its name, the menus run their
// commands, and the list of clashing names leads back to the editors.
#include "GuiTest.h"

#include "app/Configuration.h"
#include "app/MainFlow.h"
#include "gui/Program.h"
#include "data/TDM.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormWait.h"
#include "gui/exchange/TFormGrupy.h"
#include "gui/exchange/TFormKaucje.h"
#include "gui/exchange/TFormKody.h"
#include "gui/exchange/TFormPowtNazwy.h"
#include "gui/grid/THbDBGrid.h"
#include "gui/grid/TableModel.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>

namespace zelny {
namespace {

class EditorsTest : public ::testing::Test {
protected:
    EditorsTest() {
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QDir().mkpath(home.path() + "/config/KWOR S.C.");
        QSettings(home.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat)
            .setValue("1.0/Kasa", KindA277);
        ProgramOptions options;
        options.programDir = qEnvironmentVariable("ZELNY_BIN");
        options.makeDialogs = [this](TFormWait& wait) {
            auto d = std::make_unique<test::ScriptedQtDialogs>(wait);
            dialogs = d.get();
            return d;
        };
        program = std::make_unique<Program>(std::move(options));
        program->show();
        EXPECT_TRUE(test::processUntil(
            [&] { return program->flow().shownOnce() && !program->formWait().isVisible(); }, 10000));
        dm().MDGrupy.clear();
        dm().MDKody.clear();
        dm().MDKaucje.clear();
        dialogs->messages.clear();
    }
    ~EditorsTest() override { program.reset(); }

    TDM& dm() { return program->dm(); }
    void open(QToolButton* button, QWidget& window) {
        ASSERT_TRUE(button->isEnabled());
        button->click();
        ASSERT_TRUE(test::processUntil([&] { return window.isVisible(); }));
    }
    // The open cell editor of a grid.
    static QLineEdit* cellEditor(THbDBGrid& grid) {
        for (QLineEdit* e : grid.viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    std::vector<std::string> told() const {
        std::vector<std::string> t;
        for (const auto& m : dialogs->messages)
            t.push_back(m.text);
        return t;
    }

    QTemporaryDir home;
    std::unique_ptr<Program> program;
    test::ScriptedQtDialogs* dialogs = nullptr;
};

TEST_F(EditorsTest, ToolbarOpensTheEditorsAndFollowsTheDepositTable) {
    TFormMain& main = program->formMain();
    open(main.TBGrupy, program->formGrupy());
    open(main.TBKody, program->formKody());
    open(main.TBKaucje, program->formKaucje());
    EXPECT_EQ(program->formGrupy().windowTitle(), "Grupy");
    EXPECT_TRUE(main.TBRaporty->isEnabled());

    program->configuration().Accept(KindA277, false, 0);
    EXPECT_FALSE(main.TBKaucje->isEnabled());
    EXPECT_FALSE(program->formKaucje().isVisible());
    EXPECT_TRUE(program->formGrupy().isVisible());
}

TEST_F(EditorsTest, EnterAddsAGroupAndOpensItsName) {
    TFormGrupy& form = program->formGrupy();
    open(program->formMain().TBGrupy, form);
    THbDBGrid& grid = *form.grid();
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
    EXPECT_EQ(grid.currentIndex().row(), 1);

    // The VAT pick list holds the model's letters only.
    EXPECT_EQ(form.model()->pickList(form.model()->columnOf("VAT")),
              QStringList({"A", "B", "C", "D", "E", "F", "G"}));

    // Ctrl+Del in the open cell is the window's: the new group goes.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_NE(cellEditor(grid), nullptr);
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
    editor->setText("Nabiał");
    form.MISprawdz->trigger();
    EXPECT_EQ(dm().MDGrupy.textAt(0, "Nazwa"), "Nabiał");
    EXPECT_EQ(dm().MDGrupy.state(), TableState::Browse);
    EXPECT_EQ(told(), std::vector<std::string>{"Grupy poprawne."});

    // Escape drops a new record.
    form.MIDodaj->trigger();
    ASSERT_EQ(dm().MDGrupy.recordCount(), 2);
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
    EXPECT_FALSE(program->formMain().close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(program->formMain().isVisible());
    EXPECT_EQ(told(), std::vector<std::string>{"Pole \"Numer\" musi posiadać wartość"});

    dm().MDGrupy.setInteger("Numer", 1);
    dialogs->answers = {Dialogs::Answer::No}; // do not save
    EXPECT_TRUE(program->formMain().close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(dm().MDGrupy.state(), TableState::Browse);
}

TEST_F(EditorsTest, CodesDeleteTheSelectedRowsAndNeedASelectionToSend) {
    TFormKody& form = program->formKody();
    open(program->formMain().TBKody, form);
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
    for (int row : {3, 1})
        grid.selectionModel()->select(form.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.MIUsunKody->trigger();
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

    // "A L A" sorts before "Ala": the group is the second row.
    EXPECT_EQ(dm().MDPowtNazwy.integerAt(1, "NrTabeli"), 0);
    dm().MDPowtNazwy.moveTo(1);
    list.jumpToRow();
    EXPECT_TRUE(program->formGrupy().isVisible());
    EXPECT_EQ(dm().MDGrupy.integerAt(dm().MDGrupy.currentRow(), "Numer"), 3);

    dm().MDKody.first();
    dm().MDKody.edit();
    dm().MDKody.setText("Nazwa", "Ola");
    dm().MDKody.post();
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
    QTest::keyClicks(editor, "0,50");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(dm().MDKaucje.recordCount(), 2);
    EXPECT_EQ(dm().MDKaucje.textAt(0, "Cena"), "0.5");
    form.MIUsun->trigger();
    form.MISprawdz->trigger();
    EXPECT_EQ(told(), std::vector<std::string>{"Kaucje poprawne."});
}

} // namespace
} // namespace zelny
