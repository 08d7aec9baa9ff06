// The whole program from start to end: settings read and written, the
// first-run sequence with the real configuration dialog, templates and
// documents on disk through the document file reader and writer.
#include "GuiTest.h"

#include "app/MainFlow.h"
#include "data/ModelProfile.h"
#include "gui/Program.h"
#include "gui/app/QtPrompts.h"
#include "data/TDM.h"
#include "gui/app/TFormKonfig.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormWait.h"
#include "common/Errors.h"
#include "docfile/Document.h"
#include "gui/docfile/TFormWhatLoad.h"
#include "gui/exchange/TFormGrupy.h"
#include "gui/exchange/TFormKaucje.h"
#include "gui/exchange/TFormKody.h"
#include "gui/exchange/TFormPowtNazwy.h"
#include "gui/exchange/TFormRaporty.h"
#include "gui/grid/THbDBGrid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zelny;
using Answer = Dialogs::Answer;

namespace {

// Writes a template document with the given number of groups.
void writeTemplate(const QString& path, int groups) {
    // The template holds groups numbered 1 to the given count, named "GRUPA n", and only the
    // groups section is saved. The counts 10, 30 and 25 used below tell the tests which template
    // was loaded.
    ModelProfile profile;
    TDM dm(profile);
    for (int i = 1; i <= groups; ++i) {
        dm.MDGrupy.append();
        dm.MDGrupy.setText("Numer", std::to_string(i));
        dm.MDGrupy.setText("Nazwa", "GRUPA " + std::to_string(i));
        dm.MDGrupy.post();
    }
    DocumentFile(dm, NumberFormat::plain()).SaveDocument(path.toStdString(), SectionGroups);
}

// The real windows, except the file dialogs, the about window and the
// transmission dialog, whose answers come from the test.
class TestPrompts : public MainPrompts {
public:
    // Only configure goes on to the real prompts. Every prompt adds its name to log, in call
    // order.
    explicit TestPrompts(QtPrompts& real) : real_(real) {}
    std::optional<std::string> openFileName(const std::string& start) override { return next("open", start); }
    std::optional<std::string> saveFileName(const std::string& start) override { return next("save", start); }
    std::optional<LoadChoice> whatToLoad(unsigned available) override {
        log.push_back("whatToLoad");
        // The load answer takes every section on offer, with true as its second field.
        return LoadChoice{available, true};
    }
    unsigned whatToSave(bool depositTable) override {
        log.push_back("whatToSave");
        // The answer to what to save is a set of bits: 0b111 when there is a deposit table,
        // otherwise 0b011.
        return depositTable ? 0b111 : 0b011;
    }
    bool configure() override {
        log.push_back("configure");
        return real_.configure();
    }
    void transmissionSettings() override { log.push_back("transmission"); }
    void about() override { log.push_back("about"); }

    std::vector<std::string> log;
    // starts records the starting path given to each file dialog, in call order.
    std::vector<std::string> starts;
    // Each file dialog takes the next name from this queue, and an empty queue answers
    // std::nullopt, as a cancelled dialog would.
    std::deque<std::optional<std::string>> names;

private:
    std::optional<std::string> next(const char* what, const std::string& start) {
        log.push_back(what);
        starts.push_back(start);
        if (names.empty()) return std::nullopt;
        auto n = names.front();
        names.pop_front();
        return n;
    }
    QtPrompts& real_;
};

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        // The XDG config and data homes are pointed inside the temporary home, so settings, the
        // MIME package and the desktop entry are written there. The three templates have 10, 30
        // and 25 groups.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QDir().mkpath(home.path() + "/prog");
        writeTemplate(home.path() + "/prog/Z235AK.ZTX", 10);
        writeTemplate(home.path() + "/prog/Z275K.ZTX", 30);
        writeTemplate(home.path() + "/prog/Z277.ZTX", 25);
    }

    // The path is made of the organisation folder and the application name under the redirected
    // config home. Values are kept under the "1.0/" group.
    QString settingsFile() const { return home.path() + "/config/KWOR S.C./Zelny 4.conf"; }
    QVariant stored(const char* name) const {
        QSettings s(settingsFile(), QSettings::IniFormat);
        return s.value(QString("1.0/") + name);
    }

    void start() {
        ProgramOptions options;
        options.programDir = home.path() + "/prog";
        // The factory keeps a raw pointer to the scripted dialogs, while Program takes ownership
        // of the returned pointer. dialogs stays null until Program calls the factory.
        options.makeDialogs = [this](TFormWait& wait) {
            auto d = std::make_unique<test::ScriptedQtDialogs>(wait);
            dialogs = d.get();
            return d;
        };
        program = std::make_unique<Program>(std::move(options));
        // The flow's prompts are replaced by the test prompts, which wrap the program's own ones.
        prompts = std::make_unique<TestPrompts>(program->prompts());
        program->flow().setPrompts(*prompts);
    }

    void showAndSettle() {
        // The program is settled once the first show has been handled and the wait window is
        // hidden again, which can take up to 10000.
        program->show();
        ASSERT_TRUE(test::processUntil(
            [&] { return program->flow().shownOnce() && !program->formWait().isVisible(); }, 10000));
    }

    QTemporaryDir home;
    std::unique_ptr<Program> program;
    std::unique_ptr<TestPrompts> prompts;
    test::ScriptedQtDialogs* dialogs = nullptr;
};

TEST_F(ProgramTest, FreshMachineStartRunsTheFirstRunSequence) {
    start();
    EXPECT_TRUE(program->settings().firstRun);
    // "Kasa" waits for the configuration: until it is accepted, a new start
    // is a first run again.
    EXPECT_FALSE(stored("Kasa").isValid());
    for (const char* name : {"Eprom235", "Kaucje", "RaportNaPodst", "portname", "baud", "wToECR", "wFromECR",
                             "wToZTX", "wFromZTX"})
        EXPECT_TRUE(stored(name).isValid()) << name;
    // A first run installs the MIME package and the desktop entry under the data home.
    EXPECT_TRUE(QFile::exists(home.path() + "/data/mime/packages/zelny4-ztx.xml"));
    EXPECT_TRUE(QFile::exists(home.path() + "/data/applications/zelny4.desktop"));

    // The configuration dialog: closing and cancelling do nothing; then a
    // model and a deposit choice, and OK.
    TFormKonfig& konfig = program->formKonfig();
    int refusals = 0;
    QTimer poke;
    // The timer acts only while the configuration dialog is the active modal window. On its first
    // tick it closes the dialog, on its second it rejects it, and each time the dialog must stay
    // open with OK disabled. On later ticks it picks a model and a deposit choice and clicks OK.
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &konfig) return;
        if (refusals < 2) {
            ++refusals == 1 ? (void)konfig.close() : konfig.reject();
            EXPECT_TRUE(konfig.isVisible());
            EXPECT_FALSE(konfig.BBOk->isEnabled());
            return;
        }
        konfig.CBKasa->setCurrentText("ER-A275P");
        konfig.CBKaucje->setCurrentText("TAK");
        konfig.BBOk->click();
    });
    poke.start(50);
    showAndSettle();
    poke.stop();

    // The first-run sequence shows the about window, then the transmission settings, then the
    // configuration.
    EXPECT_EQ(prompts->log, (std::vector<std::string>{"about", "transmission", "configure"}));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].severity, Severity::Information);
    EXPECT_EQ(refusals, 2);
    EXPECT_FALSE(program->settings().firstRun);
    EXPECT_EQ(program->dm().MDGrupy.recordCount(), 30); // the ER-A275P template
    EXPECT_FALSE(program->dm().Modified);
    EXPECT_EQ(program->flow().documentName(), "");
    EXPECT_TRUE(program->formMain().isVisible());
    // Stored as soon as the dialog was accepted, not only at the end.
    EXPECT_EQ(stored("Kasa").toInt(), KindA275);
    EXPECT_EQ(stored("Kaucje").toInt(), 1);

    program->formMain().close();
    // finish writes the settings again. portname and baud keep the first-run defaults COM1 and
    // 9600.
    program->finish();
    EXPECT_EQ(stored("Kasa").toInt(), KindA275);
    EXPECT_EQ(stored("Kaucje").toInt(), 1);
    EXPECT_EQ(stored("portname").toString(), "COM1");
    EXPECT_EQ(stored("baud").toInt(), 9600);
}

// Stored settings skip the first run. Kasa picks the Z277 template with 25 groups, Kaucje 0
// disables the deposit button, and wToECR and baud are written back unchanged.
TEST_F(ProgramTest, StoredSettingsApplyTheModelAndKeepTheCarriedOverValues) {
    QDir().mkpath(home.path() + "/config/KWOR S.C.");
    {
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.setValue("1.0/Kasa", KindA277);
        s.setValue("1.0/Kaucje", 0);
        s.setValue("1.0/wToECR", 5);
        s.setValue("1.0/baud", 1200);
    }
    start();
    EXPECT_FALSE(program->settings().firstRun);
    EXPECT_EQ(program->profile().TemplateFile, "Z277.ZTX");
    showAndSettle();
    EXPECT_TRUE(prompts->log.empty());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(program->dm().MDGrupy.recordCount(), 25);
    EXPECT_FALSE(program->formMain().TBKaucje->isEnabled());

    program->formMain().close();
    program->finish();
    EXPECT_EQ(stored("wToECR").toInt(), 5);
    EXPECT_EQ(stored("Kasa").toInt(), KindA277);
    EXPECT_EQ(stored("baud").toInt(), 1200); // no dialog was shown to correct it
}

TEST_F(ProgramTest, SavedDocumentLoadsBackAndTheCloseQuerySaves) {
    QDir().mkpath(home.path() + "/config/KWOR S.C.");
    // Kasa 0 selects the template with 10 groups.
    QSettings(settingsFile(), QSettings::IniFormat).setValue("1.0/Kasa", 0);
    start();
    showAndSettle();
    TDM& dm = program->dm();
    ASSERT_EQ(dm.MDGrupy.recordCount(), 10);
    dm.MDGrupy.first();
    dm.MDGrupy.edit();
    dm.MDGrupy.setText("Nazwa", "PIECZYWO");
    dm.MDGrupy.post();
    ASSERT_TRUE(dm.Modified);

    // Closing asks; Yes saves under the chosen name.
    const std::string saved = (home.path() + "/sklep.ztx").toStdString();
    // Yes answers the save question, and the queued name answers the save dialog.
    dialogs->answers = {Answer::Yes};
    prompts->names = {saved};
    EXPECT_TRUE(program->formMain().close());
    EXPECT_FALSE(dm.Modified);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(saved)));

    // Loaded back over a cleared table.
    dm.MDGrupy.clear();
    prompts->names = {saved};
    // The open dialog is started at the saved document's path, as starts.back() shows.
    program->flow().Wczytaj();
    EXPECT_EQ(dm.MDGrupy.recordCount(), 10);
    dm.MDGrupy.first();
    EXPECT_EQ(dm.MDGrupy.text("Nazwa"), "PIECZYWO");
    EXPECT_EQ(prompts->starts.back(), saved);
}

TEST_F(ProgramTest, CancellingTheExitLeavesEveryWindowAsItWas) {
    QDir().mkpath(home.path() + "/config/KWOR S.C.");
    QSettings(settingsFile(), QSettings::IniFormat).setValue("1.0/Kasa", KindA275);
    start();
    showAndSettle();
    TFormMain& main = program->formMain();
    // The four toolbar buttons open their windows, and the repeated-names window is shown
    // directly.
    for (QToolButton* b : {main.TBGrupy, main.TBKody, main.TBKaucje, main.TBRaporty})
        b->click();
    program->formPowtNazwy().show();
    const std::vector<QWidget*> windows = {&program->formGrupy(), &program->formKody(), &program->formKaucje(),
                                           &program->formRaporty(), &program->formPowtNazwy()};
    ASSERT_TRUE(test::processUntil([&] {
        return std::all_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
    }));

    // A group typed and left open in its cell.
    TDM& dm = program->dm();
    dm.MDGrupy.clear();
    THbDBGrid& grid = *program->formGrupy().grid();
    grid.setFocus();
    // Return on the grid starts editing a cell. The editor is the visible QLineEdit inside the
    // grid's viewport.
    QTest::keyClick(&grid, Qt::Key_Return);
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(test::processUntil([&] {
        for (QLineEdit* e : grid.viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        return editor != nullptr;
    }));
    QTest::keyClicks(editor, "OWOCE");

    // Cancel makes close return false after one question, and every window stays open.
    dialogs->answers = {Answer::Cancel};
    EXPECT_FALSE(main.close());
    ASSERT_EQ(dialogs->questions.size(), 1u);
    EXPECT_EQ(dialogs->questions[0].text, "Czy przed wyjściem z programu chcesz zapisać dane ?");
    for (QWidget* w : windows)
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_TRUE(main.isVisible());
    ASSERT_EQ(dm.MDGrupy.recordCount(), 1);
    // The text still being edited in the cell was posted into the table when the exit was asked.
    EXPECT_EQ(dm.MDGrupy.textAt(0, "Nazwa"), "OWOCE"); // stored, not lost

    // No: now they close, and the program with them.
    dialogs->answers = {Answer::No};
    // No closes the main window without saving, and every other window closes with it.
    EXPECT_TRUE(main.close());
    for (QWidget* w : windows)
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

TEST_F(ProgramTest, AnUnusableTemporaryFolderIsReportedAndTheProgramGoesOn) {
    QDir().mkpath(home.path() + "/config/KWOR S.C.");
    QSettings(settingsFile(), QSettings::IniFormat).setValue("1.0/Kasa", 0);
    const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    // The temporary folder is set to a path under home with a 140-character name. It is restored
    // straight after start, so only the program's construction sees it.
    qputenv("TMPDIR", (home.path() + "/" + QString(140, 'x')).toUtf8());
    start();
    if (hadTmpdir)
        qputenv("TMPDIR", tmpdir);
    else
        qunsetenv("TMPDIR");
    // With the temporary folder refused, the exchange files get no prefix and are bare names such
    // as "grupy.txt".
    EXPECT_EQ(program->exchangeFiles().tempPrefix, "");
    EXPECT_EQ(program->exchangeFiles().groups, "grupy.txt");
    showAndSettle();
    ASSERT_FALSE(dialogs->messages.empty());
    EXPECT_EQ(dialogs->messages[0].text,
              "Nie mogę uzyskać nazwy katalogu tymczasowego (TEMP) lub jest ona zbyt długa");
    // The start goes on, and the 10-group template still loads.
    EXPECT_EQ(program->dm().MDGrupy.recordCount(), 10);
}

TEST_F(ProgramTest, ShippedTemplatesLoadBesideTheExecutable) {
    QDir().mkpath(home.path() + "/config/KWOR S.C.");
    QSettings(settingsFile(), QSettings::IniFormat).setValue("1.0/Kasa", KindA275);
    ProgramOptions options;
    // ZELNY_BIN must name the folder with the built program and its shipped templates. Here the
    // real prompts are kept, and any message fails the test.
    options.programDir = qEnvironmentVariable("ZELNY_BIN");
    ASSERT_FALSE(options.programDir.isEmpty());
    options.makeDialogs = [this](TFormWait& wait) {
        auto d = std::make_unique<test::ScriptedQtDialogs>(wait);
        dialogs = d.get();
        return d;
    };
    program = std::make_unique<Program>(std::move(options));
    showAndSettle();
    for (const auto& m : dialogs->messages)
        ADD_FAILURE() << m.text;
    // Kasa set to KindA275 loads the shipped template with 30 groups and enables both the deposit
    // and report buttons.
    EXPECT_EQ(program->dm().MDGrupy.recordCount(), 30);
    EXPECT_FALSE(program->dm().Modified);
    EXPECT_TRUE(program->formMain().TBKaucje->isEnabled());
    EXPECT_TRUE(program->formMain().TBRaporty->isEnabled());
}

TEST_F(ProgramTest, AWrongSettingStopsTheStartBeforeAnyWindow) {
    QDir().mkpath(home.path() + "/config/KWOR S.C.");
    // Kasa is stored as text instead of a number. The start throws EZelnyError, and the stored
    // value is left as it was.
    QSettings(settingsFile(), QSettings::IniFormat).setValue("1.0/Kasa", "ER-A275P");
    EXPECT_THROW(start(), EZelnyError);
    EXPECT_EQ(stored("Kasa").toString(), "ER-A275P");
}

} // namespace
