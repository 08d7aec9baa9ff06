// The sales history window over an archive made for the test: the range and
// register chosen, the table with its totals and top, the chart's series,
// the export of what is shown and the deletion of a reading; and a read with
// counters in the program landing in the archive.
#include "GuiTest.h"

#include "app/MainFlow.h"
#include "common/Errors.h"
#include "exchange/RegisterOperations.h"
#include "gui/Program.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormWait.h"
#include "gui/exchange/TFormKody.h"
#include "gui/history/TFormHistoria.h"
#include "history/HistoryStore.h"
#include "support/DocFixture.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>
#include <fstream>

namespace zelny {
namespace {

// Tests the sales history window TFormHistoria against a SQLite archive filled by the fixture, and
// then the whole Program with a scripted register. reading() turns a local time stamp into the UTC
// form by putting T in place of the space and adding Z. It gives each code a record named "Kod"
// plus its number, with counters v, v/10, 0 and 0. HistoryWindowTest drives the form through its
// date edits, register box and buttons, and checks the grid, the totals label, the chart and the
// scripted dialogs. HistoryInTheProgram points the XDG folders at a temporary home, stores a
// register choice, and starts Program with OneCodeRegister dialogs.
Reading reading(const std::string& local, const std::string& registerName,
                std::vector<std::pair<int, std::int64_t>> values) {
    Reading r;
    r.takenLocal = local;
    r.takenUtc = local.substr(0, 10) + "T" + local.substr(11) + "Z";
    r.source.name = registerName;
    r.table = 1;
    for (const auto& [n, v] : values)
        r.records.push_back({n, "Kod " + std::to_string(n), 1, 10000, {v, v / 10, 0, 0}});
    return r;
}

class HistoryWindowTest : public ::testing::Test {
protected:
    HistoryWindowTest() {
        // form has already been constructed with this path when these readings are added, so the
        // tests rely on the form reading the archive when it is shown or when Pokaz is clicked.
        auto store = openHistoryStore(path);
        // Code 3 sells 10,00 a day, code 5 25,00, code 8 1,00 (quantities: a tenth of the units).
        store->addReading(reading("2026-03-01 20:00:00", "Sklep", {{3, 100000}, {5, 250000}, {8, 10000}}));
        store->addReading(reading("2026-03-02 20:00:00", "Sklep", {{3, 200000}, {5, 500000}, {8, 20000}}));
        store->addReading(reading("2026-03-03 20:00:00", "Sklep", {{3, 300000}, {5, 750000}, {8, 30000}}));
        // A second register with a single reading gives CBKasa its two entries.
        store->addReading(reading("2026-03-02 12:00:00", "Kasa 2", {{1, 5}}));
        // Each test sets exportFile before clicking export, so no file dialog is opened.
        form.chooseExportFile = [this] { return exportFile; };
    }

    int rows() const { return form.GridSprzedaz->model()->rowCount(); }
    QString cell(int row, int column) const {
        return form.GridSprzedaz->model()->index(row, column).data().toString();
    }
    // Both dates are set and the register is always Sklep before Pokaz is clicked.
    void show(const char* from, const char* to) {
        form.EdOd->setDate(QDate::fromString(from, "yyyy-MM-dd"));
        form.EdDo->setDate(QDate::fromString(to, "yyyy-MM-dd"));
        form.CBKasa->setCurrentIndex(form.CBKasa->findText("Sklep"));
        form.BBPokaz->click();
    }

    QTemporaryDir home;
    std::string path = (home.path() + "/historia.sqlite").toStdString();
    TFormWait wait;
    test::ScriptedQtDialogs dialogs{wait};
    // The form gets the archive path, the scripted dialogs, Polish number formatting (comma
    // decimals such as "20,00") and an INI file inside the temporary home.
    TFormHistoria form{path, dialogs, NumberFormat::polish(), home.path() + "/Zelny4.INI"};
    QString exportFile;
};

TEST_F(HistoryWindowTest, RangeTableTotalsAndTop) {
    form.show();
    ASSERT_TRUE(test::processUntil([&] { return form.isVisible(); }));
    EXPECT_EQ(form.windowTitle(), "Historia sprzedaży");
    EXPECT_EQ(form.CBKasa->count(), 2);
    // Over 2 to 3 March, each value is the increase since the reading before the range. Code 3
    // goes from 100000 to 300000, which shows as 20,00. The total is 20 + 50 + 2 = 72,00 over two
    // readings.
    show("2026-03-02", "2026-03-03");
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(0, 0), "3");
    EXPECT_EQ(cell(0, 1), "Kod 3");
    EXPECT_EQ(cell(0, 2), "20,00");
    EXPECT_EQ(form.LbRazem->text().toStdString(),
              "Razem: wartość 72,00 zł, ilość 72,000; odczytów w okresie: 2");
    // Sorted by value, the best first.
    form.GridSprzedaz->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(cell(0, 0), "5");
    EXPECT_EQ(cell(2, 0), "8");

    // Setting SENajlepsze to 1 keeps only the best record by value, code 5. The label notes that 1
    // of 3 is shown, and 0 lifts the limit again.
    form.SENajlepsze->setValue(1);
    form.BBPokaz->click();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, 0), "5");
    EXPECT_NE(form.LbRazem->text().indexOf("pokazano 1 najlepszych z 3"), -1) << form.LbRazem->text().toStdString();

    // The whole range from the first reading, which counts in full.
    form.SENajlepsze->setValue(0);
    // With the first reading inside the range, the totals are the full counters of 3 March: 30 +
    // 75 + 3 = 108,00.
    show("2026-03-01", "2026-03-31");
    EXPECT_EQ(form.LbRazem->text().toStdString(),
              "Razem: wartość 108,00 zł, ilość 108,000; odczytów w okresie: 3");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(HistoryWindowTest, ChartOfTheTableOrOfTheSelectedRecords) {
    form.show();
    show("2026-03-01", "2026-03-03");
    EXPECT_EQ(form.Wykres->chart()->series().size(), 1);
    // CBWykresDla index 1 charts the selected rows, one series each, named "Nr" plus the code.
    // Rows 0 and 2 hold codes 3 and 8.
    form.CBWykresDla->setCurrentIndex(1);
    form.GridSprzedaz->selectRow(0);
    form.GridSprzedaz->selectionModel()->select(form.GridSprzedaz->model()->index(2, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(form.Wykres->chart()->series().size(), 2);
    EXPECT_EQ(form.Wykres->chart()->series()[0]->name(), "Nr 3");
    EXPECT_EQ(form.Wykres->chart()->series()[1]->name(), "Nr 8");
    form.CBWykresDla->setCurrentIndex(0);
    // activated is emitted by hand because setCurrentIndex alone does not emit it in Qt, and the
    // form redraws the whole-table chart on that signal.
    emit form.CBWykresDla->activated(0);
    EXPECT_EQ(form.Wykres->chart()->series().size(), 1);
}

TEST_F(HistoryWindowTest, ExportOfTheShownTable) {
    form.show();
    show("2026-03-03", "2026-03-03");
    form.GridSprzedaz->sortByColumn(2, Qt::DescendingOrder);
    exportFile = home.path() + "/okres.csv";
    form.BBEksportuj->click();
    // The file begins with the UTF-8 byte order mark and uses semicolons, CRLF line ends and comma
    // decimals. Its rows follow the view's sorted order, not the order of the archive.
    EXPECT_EQ(test::readBytes(exportFile.toStdString()), "\xEF\xBB\xBFNumer;Nazwa;Wartość;Ilość\r\n"
                                                         "5;Kod 5;25,00;25,000\r\n"
                                                         "3;Kod 3;10,00;10,000\r\n"
                                                         "8;Kod 8;1,00;1,000\r\n");
    // A folder in the way is refused with a message, and stays.
    exportFile = home.path() + "/folder.csv";
    // mkpath makes a directory at the export path, so writing there fails. The form must report
    // one Error message and leave the directory in place.
    QDir().mkpath(exportFile);
    form.BBEksportuj->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].severity, Severity::Error);
    EXPECT_TRUE(QFileInfo(exportFile).isDir());
}

TEST_F(HistoryWindowTest, DeletingAReadingAsksFirst) {
    form.show();
    show("2026-03-01", "2026-03-03");
    ASSERT_EQ(form.GridOdczyty->rowCount(), 3);
    form.GridOdczyty->selectRow(1); // 2 March
    ASSERT_TRUE(form.BBUsun->isEnabled());
    // The answers are consumed in order. No keeps all three readings, while the question must be
    // marked destructive and quote the reading's local time.
    dialogs.answers = {Dialogs::Answer::No};
    form.BBUsun->click();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_TRUE(dialogs.questions[0].destructive);
    EXPECT_NE(dialogs.questions[0].text.find("2026-03-02 20:00:00"), std::string::npos);
    EXPECT_EQ(form.GridOdczyty->rowCount(), 3);

    dialogs.answers = {Dialogs::Answer::Yes};
    // The row is selected again before the second click, which is then answered Yes.
    form.GridOdczyty->selectRow(1);
    form.BBUsun->click();
    EXPECT_EQ(form.GridOdczyty->rowCount(), 2);
    // A fresh store on the same path confirms that the deletion reached the archive and not only
    // the grid.
    EXPECT_EQ(openHistoryStore(path)->listReadings("Sklep").size(), 2u);
    // The 3rd now counts its increase since the 1st.
    EXPECT_EQ(form.LbRazem->text().toStdString(),
              "Razem: wartość 108,00 zł, ilość 108,000; odczytów w okresie: 2");
}

// A person who answers the read dialog with counters; the register's
// answer is a code line written into the exchange file.
class OneCodeRegister : public test::ScriptedQtDialogs {
public:
    using test::ScriptedQtDialogs::ScriptedQtDialogs;
    // The exchange file name is taken from the text between /F" and the next quote in the
    // parameters, and one code line is written there as the register's answer. Nothing else in the
    // parameters is read.
    void runTransmission(const std::string& parameters) override {
        const auto start = parameters.find("/F\"") + 3;
        std::ofstream(parameters.substr(start, parameters.find('"', start) - start))
            << "   7, 1,01,     0.99,Chleb           ,         3.96,    4.000,\r\n";
    }
};

class HistoryInTheProgram : public ::testing::Test {
protected:
    HistoryInTheProgram() {
        // Settings and data go to folders under the temporary home. The settings file is written
        // by hand at the config path the test expects Program to read, choosing KindA277 on
        // /dev/ttyUSB0.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QDir().mkpath(home.path() + "/config/KWOR S.C.");
        QSettings stored(home.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat);
        stored.setValue("1.0/Kasa", KindA277);
        stored.setValue("1.0/portname", "/dev/ttyUSB0");
    }
    void start() {
        ProgramOptions options;
        // The program directory comes from the ZELNY_BIN environment variable.
        options.programDir = qEnvironmentVariable("ZELNY_BIN");
        // Program takes ownership of the dialogs through the returned unique_ptr. The raw pointer
        // kept here is valid only while program lives.
        options.makeDialogs = [this](TFormWait& wait) {
            auto d = std::make_unique<OneCodeRegister>(wait);
            dialogs = d.get();
            return d;
        };
        program = std::make_unique<Program>(std::move(options));
        program->show();
        // The test waits up to 10000 ms for the first show to finish and the wait form to close.
        // Messages from start-up are then cleared, so each test counts only its own.
        ASSERT_TRUE(test::processUntil(
            [&] { return program->flow().shownOnce() && !program->formWait().isVisible(); }, 10000));
        dialogs->messages.clear();
    }
    ~HistoryInTheProgram() override {
        // finish is called only when start has created the program.
        if (program) program->finish();
    }

    QTemporaryDir home;
    std::unique_ptr<Program> program;
    OneCodeRegister* dialogs = nullptr;
};

TEST_F(HistoryInTheProgram, AnArchiveThatCannotBeWrittenLeavesTheReadDone) {
    // A directory at the archive's path makes the archive unwritable, yet the read must still load
    // the one code line into MDKody.
    QDir().mkpath(QString::fromStdString(defaultHistoryPath())); // a folder where the file should be
    start();
    program->formKody().commands.Read([] { return std::optional<ReadChoice>(ReadChoice{true, true}); });
    EXPECT_EQ(program->dm().MDKody.recordCount(), 1);
    // One warning for the one cause (the register's known state and the history
    // share the database), then the totals.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].severity, Severity::Warning);
    EXPECT_EQ(dialogs->messages[0].text.rfind(
                  "Odczyt z kasy się udał, ale nie zapisano stanu kasy ani historii sprzedaży:\r\n", 0),
              0u)
        << dialogs->messages[0].text;
    // The reason appears once when both failed for it.
    const std::string& warning = dialogs->messages[0].text;
    // The reason is the text after the first CRLF, and it must be non-empty and a single line.
    const std::string reason = warning.substr(warning.find("\r\n") + 2);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find("\r\n"), std::string::npos) << warning;
    EXPECT_NE(dialogs->messages[1].text.find("Łączna odczytana sprzedaż"), std::string::npos); // the totals
}

TEST_F(HistoryInTheProgram, ReadWithCountersIsArchivedAndTheButtonOpensTheWindow) {
    start();
    Program& program = *this->program;
    program.formKody().commands.Read([] { return std::optional<ReadChoice>(ReadChoice{true, true}); });
    // The second Read differs only in the first member of ReadChoice, and it adds nothing to the
    // archive.
    program.formKody().commands.Read([] { return std::optional<ReadChoice>(ReadChoice{false, true}); });
    const auto readings = openHistoryStore(defaultHistoryPath())->listReadings("");
    ASSERT_EQ(readings.size(), 1u); // the read without counters is not kept
    // The register key joins the port, the register number and the model name.
    EXPECT_EQ(readings[0].registerKey, "/dev/ttyUSB0, kasa 1, ER-A277P");
    EXPECT_EQ(readings[0].recordCount, 1);

    // The button must be enabled after the archived read. Clicking it opens the window with that
    // register's key already chosen.
    ASSERT_TRUE(program.formMain().TBHistoria->isEnabled());
    program.formMain().TBHistoria->click();
    ASSERT_TRUE(test::processUntil([&] { return program.formHistoria().isVisible(); }));
    EXPECT_EQ(program.formHistoria().CBKasa->currentText(), "/dev/ttyUSB0, kasa 1, ER-A277P");
}

} // namespace
} // namespace zelny
