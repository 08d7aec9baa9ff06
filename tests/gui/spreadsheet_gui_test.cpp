// The editors' spreadsheet commands in the whole program: a CSV imported
// into Kody through the import dialog, its bad row listed in the report.
#include "GuiTest.h"

#include "app/MainFlow.h"
#include "data/TDM.h"
#include "gui/Program.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormWait.h"
#include "gui/exchange/TFormImportArkusza.h"
#include "gui/exchange/TFormKody.h"
#include "gui/exchange/TFormRaportImportu.h"
#include "gui/grid/TableModel.h"
#include "support/DocFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zelny {
namespace {

// Runs act on the modal window of type W once it is up.
template <class W> void whenModal(std::function<void(W&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*w);
        }
    });
    timer->start();
}

// Each test gets a fresh temporary home and a whole running program; the program is built in the
// constructor, so every test starts after start-up has finished.
class SpreadsheetGuiTest : public ::testing::Test {
protected:
    SpreadsheetGuiTest() {
        // Both XDG variables point into the temporary home, so the settings file written below and
        // the program's own data files stay out of the real user profile.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        QDir().mkpath(home.path() + "/config/KWOR S.C.");
        // Storing a register model kind before the program exists takes it past the first-run
        // configuration; the QSettings temporary is destroyed at the end of the statement, which
        // writes the file first.
        QSettings(home.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat)
            .setValue("1.0/Kasa", KindA275);
        ProgramOptions options;
        options.programDir = qEnvironmentVariable("ZELNY_BIN");
        // The program owns the dialogs through the returned unique_ptr; the fixture keeps only a
        // raw pointer to read what they recorded, valid while program lives.
        options.makeDialogs = [this](TFormWait& wait) {
            auto d = std::make_unique<test::ScriptedQtDialogs>(wait);
            dialogs = d.get();
            return d;
        };
        program = std::make_unique<Program>(std::move(options));
        program->show();
        // Waits for the start-up flow to have run once and for the wait window to close, giving up
        // after 10000.
        EXPECT_TRUE(test::processUntil(
            [&] { return program->flow().shownOnce() && !program->formWait().isVisible(); }, 10000));
        // Start-up messages are dropped so each test sees only the ones its own actions cause.
        dialogs->messages.clear();
    }
    // The program is destroyed explicitly here, so its shutdown runs while the temporary home
    // still exists.
    ~SpreadsheetGuiTest() override { program.reset(); }

    TDM& dm() { return program->dm(); }

    // Chooses the file and the skip box in the import dialog, then Enter;
    // returns the text the report window showed.
    QString importThroughDialog(TFormKody& form, const QString& file, bool skip) {
        // The report is captured by reference from this frame, which stays alive because trigger()
        // below does not return until both modal windows have closed.
        QString report;
        // Registered before the trigger because the import dialog runs modally and blocks the
        // caller; the poll then runs inside that dialog's event loop.
        whenModal<TFormImportArkusza>([&, file, skip](TFormImportArkusza& d) {
            // Selecting all first makes the typed path replace whatever the box already held.
            d.EdPlik->selectAll();
            QTest::keyClicks(d.EdPlik, file);
            // Space is pressed only when the box differs from skip, so it ends in the wanted state
            // whatever state the dialog opened with.
            if (d.CBPomin->isChecked() != skip) {
                d.CBPomin->setFocus();
                QTest::keyClick(d.CBPomin, Qt::Key_Space);
            }
            // Registered before Enter, since Enter runs the import, which opens the report modally
            // and blocks until it is closed.
            whenModal<TFormRaportImportu>([&](TFormRaportImportu& r) {
                report = r.MRaport->toPlainText();
                QTest::keyClick(&r, Qt::Key_Return);
            });
            d.EdPlik->setFocus();
            QTest::keyClick(d.EdPlik, Qt::Key_Return);
        });
        form.MIImportuj->trigger();
        return report;
    }

    QTemporaryDir home;
    std::unique_ptr<Program> program;
    test::ScriptedQtDialogs* dialogs = nullptr;
};

TEST_F(SpreadsheetGuiTest, ABadRowIsListedAndNothingChangesUnlessSkipped) {
    TFormKody& form = program->formKody();
    program->formMain().findChild<QToolButton*>("TBKody")->click();
    ASSERT_TRUE(test::processUntil([&] { return form.isVisible(); }));
    // One existing code, number 1 in group 1, is seeded so the import has a row to change as well
    // as rows to add.
    dm().MDKody.clear();
    dm().MDKody.append();
    dm().MDKody.setInteger("Numer", 1);
    dm().MDKody.setString("Nazwa", "Stary chleb");
    dm().MDKody.setInteger("Grupa", 1);
    dm().MDKody.post();

    const QString file = home.path() + "/cennik.csv";
    // The file starts with a UTF-8 byte order mark and uses semicolons, CRLF and decimal commas;
    // counting the header as row 1, row 3 carries group 31, outside the allowed 1 to 30, and the
    // last row has a quoted price with a thousands space and a currency suffix.
    test::writeBytes(file.toStdString(), "\xEF\xBB\xBFNumer;Nazwa;Grupa;Cena\r\n1;Chleb żytni;1;3,49\r\n"
                                         "2;Bułka;31;0,80\r\n3;Masło;2;\"1 234,56 zł\"\r\n");
    // Without skipping, one bad row refuses the whole import, so the seeded record and the model's
    // single row must be unchanged.
    QString report = importThroughDialog(form, file, false);
    EXPECT_EQ(report, "Wiersz 3, kolumna \"Grupa\", wartość \"31\": 31 nie jest poprawną wartością pola "
                      "\"Grupa\".  Dopuszczalna wartość jest z zakresu 1 do 30\n"
                      "Wiersze z błędami: 1. Nic nie zostało zaimportowane.");
    EXPECT_EQ(test::DocFixture::rows(dm().MDKody), std::vector<std::string>{"1|Stary chleb|1|0|0|0|0"});
    EXPECT_EQ(form.model()->rowCount(), 1);

    // With skipping, code 1 is overwritten (counted as changed) and code 3 added (counted as new),
    // while code 2 is left out; 3,49 and "1 234,56 zł" become 3.49 and 1234.56.
    report = importThroughDialog(form, file, true);
    EXPECT_EQ(report, "Wiersz 3, kolumna \"Grupa\", wartość \"31\": 31 nie jest poprawną wartością pola "
                      "\"Grupa\".  Dopuszczalna wartość jest z zakresu 1 do 30\n"
                      "Kody: zaimportowano 2 (nowe: 1, zmienione: 1).\nPominięte wiersze z błędami: 1.");
    EXPECT_EQ(test::DocFixture::rows(dm().MDKody),
              (std::vector<std::string>{"1|Chleb żytni|1|3.49|0|0|0", "3|Masło|2|1234.56|0|0|0"}));
    EXPECT_EQ(form.model()->rowCount(), 2);
    EXPECT_TRUE(dm().Modified);
    // A successful import shows only the report window, no message box.
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(SpreadsheetGuiTest, ExportWritesTheChosenFileAfterAskingAboutCounters) {
    TFormKody& form = program->formKody();
    dm().MDKody.clear();
    dm().MDKody.append();
    dm().MDKody.setInteger("Numer", 7);
    dm().MDKody.setString("Nazwa", "Żurek");
    dm().MDKody.setInteger("Grupa", 2);
    dm().MDKody.post();
    const QString file = home.path() + "/kody.csv";
    // The file chooser is replaced by a lambda, so no file dialog opens.
    form.chooseExportFile = [&] { return file; };
    // The one scripted answer, No, declines the question about sales counters.
    dialogs->answers = {Dialogs::Answer::No};
    form.MIEksportuj->trigger();
    ASSERT_EQ(dialogs->questions.size(), 1u);
    EXPECT_EQ(dialogs->questions[0].text, "Czy zapisać w arkuszu także liczniki sprzedaży ?");
    // The export writes the same byte order mark and CRLF as the import accepts, plus a price-kind
    // column, and formats the zero price with a comma and two decimals.
    EXPECT_EQ(test::readBytes(file.toStdString()),
              "\xEF\xBB\xBFNumer;Nazwa;Grupa;Cena;Rodzaj Ceny\r\n7;Żurek;2;0,00;Program.\r\n");
}

} // namespace
} // namespace zelny
