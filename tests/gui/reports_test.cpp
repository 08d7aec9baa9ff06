// The reports window in the whole program: its controls, the sections it
// offers by the configuration, a report written and offered for viewing, a
// read from the register that fails, and the basis kept in the settings.
#include "GuiTest.h"

#include "app/Configuration.h"
#include "app/MainFlow.h"
#include "gui/Program.h"
#include "data/TDM.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormOdczyt.h"
#include "gui/app/TFormWait.h"
#include "common/Cp1250.h"
#include "common/Errors.h"
#include "gui/exchange/TFormRaporty.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace zelny {
namespace {

// Each transmission notes how the read dialog's ticks look, then fails as
// a register that does not answer.
class FailingTransmissions : public test::ScriptedQtDialogs {
public:
    using test::ScriptedQtDialogs::ScriptedQtDialogs;
    // Records the parameter string before throwing, so a test can still read what was asked for
    // after ESilentAbort unwinds the read; the throw ends the read at its first transmission.
    void runTransmission(const std::string& parameters) override {
        transmissions.push_back(parameters);
        // Recomputed on every call from the dialog's state at that moment: true only when both
        // ticks are checked and both are disabled, and false whenever read is still null.
        lockedTicks = read && read->CBUsunPrzedTransmisja->isChecked() && read->CBZLicznikami->isChecked() &&
                      !read->CBUsunPrzedTransmisja->isEnabled() && !read->CBZLicznikami->isEnabled();
        throw ESilentAbort();
    }
    // Null until the fixture points it at the program's read dialog right after the program is
    // built.
    TFormOdczyt* read = nullptr;
    std::vector<std::string> transmissions;
    bool lockedTicks = false;
};

// Each test gets its own temporary home with the config and data folders redirected into it, a
// settings file holding a register kind and basis 1, and a program already started and settled.
class ReportsTest : public ::testing::Test {
protected:
    ReportsTest() {
        // Set before any settings are read, so the program's QSettings and data files resolve
        // inside the temporary home rather than the user's own.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QDir().mkpath(home.path() + "/config/KWOR S.C.");
        QSettings stored(home.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat);
        // Basis 1 is the second entry of the basis combo, which the first test expects to read
        // "danych z edytora".
        stored.setValue("1.0/Kasa", KindA277);
        stored.setValue("1.0/RaportNaPodst", 1);
        stored.sync();
        start();
    }
    // Resetting in the body closes the program before any member, the temporary home included, is
    // destroyed.
    ~ReportsTest() override { program.reset(); }

    // Also called mid-test to simulate a restart; the old program is dropped before the new one is
    // built, so both never run at once against the same settings file.
    void start() {
        program.reset();
        ProgramOptions options;
        options.programDir = qEnvironmentVariable("ZELNY_BIN");
        // dialogs is dereferenced straight after the Program constructor returns, so the fixture
        // relies on this factory having been called during construction.
        options.makeDialogs = [this](TFormWait& wait) {
            auto d = std::make_unique<FailingTransmissions>(wait);
            dialogs = d.get();
            return d;
        };
        program = std::make_unique<Program>(std::move(options));
        dialogs->read = &program->formOdczyt();
        program->show();
        // Waits up to 10000 ms; being an EXPECT, a timeout is reported but setup carries on.
        EXPECT_TRUE(test::processUntil(
            [&] { return program->flow().shownOnce() && !program->formWait().isVisible(); }, 10000));
        // Drops whatever start-up produced, so tests only see messages caused by their own
        // actions.
        dialogs->messages.clear();
        // The file dialog is steered through fileChosen, read at each call; left empty, it stands
        // for a cancelled choice.
        form().chooseFile = [this] { return fileChosen; };
        // Only records the URL, so no viewer is launched during the test.
        form().openFile = [this](const QUrl& url) { opened.push_back(url); };
    }
    // A new QSettings each call reads what is on disk now, not a value cached by an earlier
    // object.
    QVariant storedBasis() const {
        return QSettings(home.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat)
            .value("1.0/RaportNaPodst");
    }

    TFormRaporty& form() { return program->formRaporty(); }
    QListWidgetItem* item(int i) { return form().CLBRaportZ->item(i); }
    // An ASSERT failing here returns only from open(); the calling test carries on.
    void open() {
        ASSERT_TRUE(program->formMain().TBRaporty->isEnabled());
        program->formMain().TBRaporty->click();
        ASSERT_TRUE(test::processUntil([&] { return form().isVisible(); }));
    }

    QTemporaryDir home;
    std::unique_ptr<Program> program;
    FailingTransmissions* dialogs = nullptr;
    QString fileChosen;
    std::vector<QUrl> opened;
};

TEST_F(ReportsTest, ControlsFollowTheTicksTheBasisAndTheConfiguration) {
    open();
    EXPECT_EQ(form().windowTitle(), "Raporty");
    EXPECT_EQ(form().Label1->text(), "Raport z");
    EXPECT_EQ(form().Label2->text(), "wykonaj na podstawie");
    EXPECT_EQ(form().BBWykonaj->text(), "Wykonaj");
    ASSERT_EQ(form().CLBRaportZ->count(), 3);
    const char* captions[] = {"Grup", "Kodów", "Kaucji"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(item(i)->text(), captions[i]);
        EXPECT_EQ(item(i)->checkState(), Qt::Checked);
    }
    // The stored basis is the editor's data: no warning.
    EXPECT_EQ(form().CBNaPodstDanych->currentText(), "danych z edytora");
    EXPECT_FALSE(form().LbWarning->isVisible());
    // Index 0 is the register basis, the one that warns that the editor will be cleared.
    form().CBNaPodstDanych->setCurrentIndex(0);
    EXPECT_TRUE(form().LbWarning->isVisible());
    EXPECT_EQ(form().LbWarning->text(),
              "Przed odczytem danych z kasy wszystkie dane w edytorze zostaną skasowane.");
    form().CBNaPodstDanych->setCurrentIndex(1);
    EXPECT_FALSE(form().LbWarning->isVisible());

    // The enabled check runs before each untick, so it proves the button stays enabled while any
    // item is still ticked; the check after the loop sees it disabled once all three are clear.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(form().BBWykonaj->isEnabled());
        item(i)->setCheckState(Qt::Unchecked);
    }
    EXPECT_FALSE(form().BBWykonaj->isEnabled());
    item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(form().BBWykonaj->isEnabled());

    // Without deposits the item is locked and unticked; with them it is
    // offered again and stays as the person leaves it.
    item(2)->setCheckState(Qt::Checked);
    // The configuration change reaches the open window directly, without reopening it.
    program->configuration().Accept(KindA277, false, 0);
    EXPECT_FALSE(item(2)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(item(2)->checkState(), Qt::Unchecked);
    program->configuration().Accept(KindA277, true, 0);
    EXPECT_TRUE(item(2)->flags() & Qt::ItemIsEnabled);
    // The tick set just before the deposits were switched off is not restored when they come back.
    EXPECT_EQ(item(2)->checkState(), Qt::Unchecked);
}

TEST_F(ReportsTest, TheChosenBasisIsStoredAtOnceAndTheRegisterBasisWarnsFromTheStart) {
    open();
    form().CBNaPodstDanych->setFocus();
    // From index 1, Key_Up moves to index 0; the stored value is checked without closing the
    // window.
    QTest::keyClick(form().CBNaPodstDanych, Qt::Key_Up);
    EXPECT_EQ(form().CBNaPodstDanych->currentText(), "danych odczytanych z kasy");
    EXPECT_EQ(storedBasis().toInt(), 0); // a program killed now keeps it

    // The next start opens on the register's data with the warning shown.
    start();
    open();
    EXPECT_EQ(form().CBNaPodstDanych->currentText(), "danych odczytanych z kasy");
    EXPECT_TRUE(form().LbWarning->isVisible());
    EXPECT_EQ(form().LbWarning->text(),
              "Przed odczytem danych z kasy wszystkie dane w edytorze zostaną skasowane.");
}

TEST_F(ReportsTest, AReportFromTheEditorIsWrittenAndOpenedOnYes) {
    TDM& dm = program->dm();
    // With the template groups gone, the only group is number 4; the check that " 1 " is absent
    // depends on this.
    dm.MDGrupy.clear(); // the start-up template's groups
    dm.MDGrupy.append();
    dm.MDGrupy.setInteger("Numer", 4);
    dm.MDGrupy.setString("Nazwa", "Żółć");
    dm.MDGrupy.post();
    open();
    // Only the groups stay ticked, so no codes section may appear in the file.
    item(1)->setCheckState(Qt::Unchecked);
    item(2)->setCheckState(Qt::Unchecked);

    // Cancelling the file choice does nothing.
    form().BBWykonaj->click();
    EXPECT_TRUE(dialogs->questions.empty());

    fileChosen = home.path() + "/raport.txt";
    // Answers are used in order, one per run: the first run gets No and opens nothing, the second
    // gets Yes and opens the file.
    dialogs->answers = {Dialogs::Answer::No, Dialogs::Answer::Yes};
    form().BBWykonaj->click();
    EXPECT_TRUE(opened.empty());
    form().BBWykonaj->click();
    ASSERT_EQ(dialogs->questions.size(), 2u);
    EXPECT_EQ(dialogs->questions[1].text, "Czy chcesz podglądnąć raport ?");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(fileChosen));
    QFile file(fileChosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds CP-1250 bytes; decoding them lets the Polish letters of the group name be
    // compared as written.
    const std::string text = fromCp1250(file.readAll().toStdString());
    // rfind from position 0 only tests whether the text begins with that phrase.
    EXPECT_EQ(text.rfind("Raport rozpoczęto ", 0), 0u);
    EXPECT_NE(text.find("\r\nGrupy\r\n"), std::string::npos);
    EXPECT_NE(text.find(" 4 Żółć "), std::string::npos);
    EXPECT_EQ(text.find("Kody"), std::string::npos);
    EXPECT_EQ(text.find(" 1 "), std::string::npos);
    EXPECT_TRUE(form().isEnabled());
}

TEST_F(ReportsTest, AFailedReadFromTheRegisterWritesNothingAndUnlocksTheReadDialog) {
    open();
    // The register basis makes the click start a read before any file is written.
    form().CBNaPodstDanych->setCurrentIndex(0);
    fileChosen = home.path() + "/raport.txt";
    form().BBWykonaj->click();
    ASSERT_EQ(dialogs->transmissions.size(), 1u); // stopped after the groups
    // Only containment is checked, not the whole parameter string.
    EXPECT_NE(dialogs->transmissions[0].find("/T01 /AABDEIJ /XU"), std::string::npos);
    EXPECT_TRUE(dialogs->lockedTicks);
    TFormOdczyt& read = program->formOdczyt();
    // After the failed read both ticks are unlocked again, and the counters tick is still checked.
    EXPECT_TRUE(read.CBUsunPrzedTransmisja->isEnabled());
    EXPECT_TRUE(read.CBZLicznikami->isEnabled());
    EXPECT_TRUE(read.CBZLicznikami->isChecked());
    EXPECT_FALSE(QFile::exists(fileChosen));
    EXPECT_TRUE(dialogs->questions.empty());
    EXPECT_TRUE(form().isEnabled());

    // The basis goes back into the settings with the window.
    program->finish();
    // The basis reaches both the in-memory settings and the file on disk.
    EXPECT_EQ(program->settings().values.raportNaPodst, 0);
    EXPECT_EQ(QSettings(home.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat)
                  .value("1.0/RaportNaPodst")
                  .toInt(),
              0);
}

} // namespace
} // namespace zelny
