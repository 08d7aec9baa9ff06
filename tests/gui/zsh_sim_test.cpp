// The communication window against the virtual register on a
// pseudo-terminal: the stop button, groups sent and read back through the
// editors' commands, and codes through the whole program's codes window.
#include "support/SimLine.h"
#include "GuiTest.h"
#include "StartedProgram.h"

#include "app/MainFlow.h"
#include "gui/Program.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormOdczyt.h"
#include "gui/app/TFormWait.h"
#include "gui/app/TFormWyslanie.h"
#include "common/Errors.h"
#include "gui/engine/TFormZSH.h"
#include "exchange/EditorCommands.h"
#include "gui/exchange/TFormKody.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolButton>

namespace zelny {
namespace {

using test::ScriptedQtDialogs;

// Each test gets its own QTemporaryDir, which holds the simulator's files and the exchange files
// and is removed with the fixture; path() hands it on as a std::filesystem::path.
struct SimFolder : ::testing::Test {
    QTemporaryDir dir;
    std::filesystem::path path() const { return dir.path().toStdString(); }
};

TEST_F(SimFolder, TheStopButtonEndsTheTransmission) {
    // The simulator runs with the "silent" fault option, and the test expects the session to end
    // through the stop button rather than finish on its own.
    test::SimLine sim(path(), {"--fault", "silent"});
    TFormWait wait;
    ScriptedQtDialogs dialogs(wait);
    // Port and speed come from a callback, so every session this window starts talks to the
    // simulator's pseudo-terminal at 19200 baud.
    TFormZSH window(dialogs, [&] { return TransmissionSettings{sim.port(), 19200}; });
    // Only one answer is scripted: Cancel to the repeat question, so Run gives up after the first
    // stop instead of starting again.
    dialogs.answers = {Dialogs::Answer::Cancel};
    // The timer can only fire while Run is working if Run keeps processing Qt events during the
    // session; the test relies on that.
    QTimer stop;
    stop.setInterval(100);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        // Ticks that come before the session has shown and enabled the stop button do nothing, so
        // the click lands only while the session runs.
        if (window.btStop->isVisible() && window.btStop->isEnabled()) window.btStop->click();
    });
    stop.start();
    // The stop followed by the Cancel answer ends Run with ESilentAbort rather than a normal
    // return.
    EXPECT_THROW(window.Run("/F\"" + (path() / "g.txt").string() + "\" /T01 /AABDE /XU"), ESilentAbort);
    // The window keeps the result code of the stopped session after the throw.
    EXPECT_EQ(window.resultCode(), 65521);
    // Exactly one question is expected: the stop message joined to the repeat question with
    // "\r\n".
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text,
              "Transmisja przerwana przez użytkownika\r\nCzy powtórzyć transmisję ?");
}

// Groups go out through the editor's send command and are read back into an emptied table over the
// same simulated line.
TEST_F(SimFolder, GroupsGoToTheRegisterAndComeBack) {
    test::SimLine sim(path(), {"--model", "275"});
    TFormWait wait;
    ScriptedQtDialogs dialogs(wait);
    TFormZSH window(dialogs, [&] { return TransmissionSettings{sim.port(), 19200}; });
    // The commands reach the register through the dialogs object, so it is given this window to
    // run their sessions in.
    dialogs.setTransmissionWindow(&window);
    ModelProfile profile(ModelConfig{1, 0, true});
    TDM dm(profile);
    // The exchange file names are built inside the temporary folder, so files left behind can be
    // checked at the end.
    const ExchangeFileNames files = makeExchangeFileNames(path(), 77);
    GroupCommands groups(dm, profile, dialogs, files, NumberFormat{});

    // Three groups, "Grupa 1" to "Grupa 3", priced "1.25", "2.25" and "3.25"; AddGroup must
    // succeed each time or the rest of the test would be meaningless.
    for (int n : {1, 2, 3}) {
        ASSERT_TRUE(AddGroup(dm, profile));
        dm.MDGrupy.setText("Nazwa", "Grupa " + std::to_string(n));
        dm.MDGrupy.setText("Cena", std::to_string(n) + ".25");
    }
    // The confirmation callback answers true in place of a dialog; a result code of 0 means the
    // session completed.
    groups.Send([] { return true; });
    EXPECT_EQ(window.resultCode(), 0);

    // The local table is emptied first, so every row found afterwards can only have come from the
    // register.
    dm.MDGrupy.clear();
    groups.Read([] { return std::optional<ReadChoice>(ReadChoice{true, true}); });
    EXPECT_EQ(window.resultCode(), 0);
    // Row index 2 is the third group, which checks that both order and prices survive the round
    // trip.
    ASSERT_EQ(dm.MDGrupy.recordCount(), 3);
    EXPECT_EQ(dm.MDGrupy.textAt(2, "Nazwa"), "Grupa 3");
    EXPECT_EQ(dm.MDGrupy.textAt(2, "Cena"), "3.25");
    ASSERT_FALSE(dialogs.messages.empty());
    // rfind(prefix, 0) == 0 is a starts-with test, because the total that follows the prefix is
    // not fixed.
    EXPECT_EQ(dialogs.messages.back().text.rfind("Łączna odczytana sprzedaż wynosi: ", 0), 0u);
    EXPECT_TRUE(dialogs.questions.empty());
    // After the read, the groups exchange file is expected to be gone from the folder.
    EXPECT_FALSE(std::filesystem::exists(files.groups));
}

// The whole program: the codes window's menu, the send and read dialogs,
// the communication window and the totals box.
TEST_F(SimFolder, CodesThroughTheCodesWindow) {
    test::SimLine sim(path(), {"--model", "275", "--demo-sales", "--seed", "1"});
    // Qt looks up settings and data under these XDG folders, so the program reads the settings
    // written below and nothing from the user's own.
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    {
        // The inner scope destroys the QSettings before the program starts, so the INI file with
        // register kind, port and speed is already on disk.
        QDir().mkpath(dir.path() + "/config/KWOR S.C.");
        QSettings stored(dir.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat);
        stored.setValue("1.0/Kasa", KindA275);
        stored.setValue("1.0/portname", QString::fromStdString(sim.port()));
        stored.setValue("1.0/baud", 19200);
    }
    ScriptedQtDialogs* dialogs = nullptr;
    // startProgram also sets the dialogs pointer; the ASSERT stops the test before that pointer or
    // the program is used if startup failed.
    const std::unique_ptr<Program> started = test::startProgram(dialogs);
    ASSERT_TRUE(started);
    Program& program = *started;
    // Messages from startup are dropped, so the counts below see only the messages from the
    // commands.
    dialogs->messages.clear();
    TFormKody& form = program.formKody();
    program.formMain().TBKody->click();
    TDM& dm = program.dm();
    // Three codes, 5 to 7, are added in group 2 at price "1.5"; each append is completed by post.
    for (int n : {5, 6, 7}) {
        dm.MDKody.append();
        dm.MDKody.setInteger("Numer", n);
        dm.MDKody.setText("Nazwa", "Kod " + std::to_string(n));
        dm.MDKody.setInteger("Grupa", 2);
        dm.MDKody.setText("Cena", "1.5");
        dm.MDKody.post();
    }

    // The dialogs the commands bring up are answered as a person would.
    QTimer person;
    // Every 50 ms the timer looks at the active modal widget: in the send dialog it clicks send,
    // and in the read dialog it ticks both boxes and clicks read. This works only because the
    // modal dialogs run their own event loop.
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == &program.formWyslanie()) program.formWyslanie().BBWyslij->click();
        if (modal == &program.formOdczyt()) {
            program.formOdczyt().CBZLicznikami->setChecked(true);
            program.formOdczyt().CBUsunPrzedTransmisja->setChecked(true);
            program.formOdczyt().BBOdczytaj->click();
        }
    });
    person.start(50);
    // QAction::trigger runs the slot synchronously, so the send has ended before the result code
    // is checked.
    form.MIWyslanie->trigger();
    EXPECT_EQ(program.formZSH().resultCode(), 0);
    dm.MDKody.clear();
    form.MIOdczyt->trigger();
    // The timer is stopped so that it cannot answer dialogs opened later in the test.
    person.stop();
    EXPECT_EQ(program.formZSH().resultCode(), 0);
    ASSERT_EQ(dm.MDKody.recordCount(), 3);
    // Index 1 is the second code posted, number 6.
    EXPECT_EQ(dm.MDKody.textAt(1, "Nazwa"), "Kod 6");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    // This prefix has no colon, unlike the groups read's message, so each check matches only its
    // own text.
    EXPECT_EQ(dialogs->messages[0].text.rfind("Łączna odczytana sprzedaż wynosi ", 0), 0u);
    EXPECT_TRUE(dialogs->questions.empty());

    // "Wyślij zmiany do kasy" after the read: only the changed code goes,
    // and the send dialog's tick box reads the table back to compare.
    dm.MDKody.moveTo(1);
    dm.MDKody.edit();
    dm.MDKody.setText("Cena", "2.5");
    dm.MDKody.post();
    dialogs->messages.clear();
    // The check box is ticked directly because the timer only clicks send; it is unticked
    // afterwards so the send dialog keeps its previous state.
    program.formWyslanie().CBSprawdz->setChecked(true);
    person.start(50);
    form.MIWyslijZmiany->trigger();
    person.stop();
    program.formWyslanie().CBSprawdz->setChecked(false);
    const std::string log = sim.log();
    // The simulator's log names each record it changed: 6 must be there and 5 must not.
    EXPECT_NE(log.find("zmieniony rekord 6\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("zmieniony rekord 5\n"), std::string::npos) << log;
    // Two messages come in order: the send summary with one changed record and the comparison
    // source, then the result of the read-back check.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    const std::string sent = dialogs->messages[0].text;
    EXPECT_EQ(sent.rfind("Wysłano do kasy zmienione rekordy: 1 (porównanie: stan kasy z odczytu", 0), 0u) << sent;
    EXPECT_EQ(dialogs->messages[1].text, "Sprawdzono: kasa zawiera dokładnie dane dokumentu.");
    EXPECT_TRUE(dialogs->questions.empty());
    // Once the send is done, the codes window's label still has to describe the register's state
    // as coming from a read.
    EXPECT_EQ(form.findChild<QLabel*>("LStanKasy")->text().toStdString().rfind("Stan kasy z odczytu", 0), 0u);
}

} // namespace
} // namespace zelny
