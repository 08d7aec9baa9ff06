// The configuration dialog and the main window's controls.
#include "support/FlowFakes.h"
#include "GuiTest.h"

#include "data/ModelProfile.h"
#include "gui/app/TFormKonfig.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormWait.h"
#include "gui/app/WindowPlacement.h"
#include "gui/telephony/TFormModem.h"
#include "support/FakeClock.h"
#include "support/ScriptedPort.h"

#include <QComboBox>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zelny;

namespace {

// The configuration holds the profile, the data module and the first-run flag declared before it,
// so a test can change firstRun after construction and see the dialog clear it on OK.
class KonfigTest : public ::testing::Test {
protected:
    KonfigTest() : dm(profile), configuration(profile, dm, firstRun), form(configuration) {
        // Records the deposit table setting of each profile the configuration passes on; it stays
        // empty while nothing has been applied.
        configuration.addFollower([this](const ModelProfile& p) { depositTableSeen = p.DepositTable; });
    }
    QString notice() const { return form.Memo->toPlainText(); }

    ModelProfile profile;
    TDM dm;
    bool firstRun = true;
    Configuration configuration;
    TFormKonfig form;
    std::optional<bool> depositTableSeen;
};

TEST_F(KonfigTest, CaptionsAndLists) {
    EXPECT_EQ(form.windowTitle(), "Konfiguracja");
    QStringList models;
    for (int i = 0; i < form.CBKasa->count(); ++i)
        models << form.CBKasa->itemText(i);
    EXPECT_EQ(models,
              QStringList({"ER-A235P wersja A", "ER-A235P wersja B", "ER-A237P", "ER-A275P", "ER-A277P"}));
    EXPECT_EQ(form.CBKaucje->itemText(0), "NIE");
    EXPECT_EQ(form.CBKaucje->itemText(1), "TAK");
    EXPECT_EQ(form.BBOk->text(), "&OK");
    EXPECT_EQ(form.BBCancel->text(), "&Anuluj");
}

// With a model chosen by arrow keys, the notice must fit in the memo with nothing to scroll.
TEST_F(KonfigTest, TheNoticeFitsWithoutAScrollBar) {
    firstRun = false;
    form.show();
    QApplication::processEvents();
    form.CBKasa->setFocus();
    while (form.CBKasa->currentText() != "ER-A237P")
        QTest::keyClick(form.CBKasa, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(notice().startsWith("UWAGA !"));
    EXPECT_FALSE(form.Memo->verticalScrollBar()->isVisible());
    EXPECT_EQ(form.Memo->verticalScrollBar()->maximum(), 0); // every line on view
    EXPECT_FALSE(form.Memo->horizontalScrollBar()->isVisible());
    EXPECT_EQ(form.Memo->frameShape(), QFrame::NoFrame);
    EXPECT_TRUE(form.Memo->isReadOnly());
}

// On first run neither list has a choice and both buttons are off, and closing, rejecting and
// Escape all leave the dialog open.
TEST_F(KonfigTest, FirstRunCannotBeLeftWithoutAChoice) {
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.CBKasa->currentIndex(), -1);
    EXPECT_EQ(form.CBKaucje->currentIndex(), -1);
    EXPECT_FALSE(form.BBOk->isEnabled());
    EXPECT_FALSE(form.BBCancel->isEnabled());
    EXPECT_EQ(notice(), "Wybierz wersję kasy");

    form.close();
    form.reject();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());

    // A model alone leaves OK disabled; both lists need a choice.
    form.CBKasa->setCurrentIndex(3); // ER-A275P, no deposit choice yet
    EXPECT_FALSE(form.BBOk->isEnabled());
    EXPECT_EQ(notice(), "Wybierz wersję kasy");

    form.CBKaucje->setCurrentIndex(1);
    EXPECT_TRUE(form.BBOk->isEnabled());
    EXPECT_FALSE(form.BBCancel->isEnabled());
    EXPECT_EQ(notice(), "");
    form.close();
    EXPECT_TRUE(form.isVisible());

    // A group record and a cleared Modified flag let the test see that OK empties the groups and
    // marks the data changed.
    test::addRecord(dm.MDGrupy, 1);
    dm.Modified = false;
    form.BBOk->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(firstRun);
    EXPECT_EQ(profile.config().kasa, KindA275);
    EXPECT_TRUE(profile.config().kaucje);
    EXPECT_EQ(profile.TemplateFile, "Z275K.ZTX");
    EXPECT_EQ(depositTableSeen, true);
    EXPECT_EQ(dm.MDGrupy.recordCount(), 0);
    EXPECT_TRUE(dm.Modified);
}

TEST_F(KonfigTest, ShowsTheCurrentModelAndTheUniqueNamesNotice) {
    firstRun = false;
    profile.ApplyModel(KindA237, false, 1);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.CBKasa->currentText(), "ER-A237P");
    EXPECT_EQ(form.CBKaucje->currentText(), "NIE");
    EXPECT_TRUE(form.BBCancel->isEnabled());
    EXPECT_EQ(notice(), "UWAGA !\nW tej kasie nazwy kodów i grup nie mogą się powtarzać.");

    // ER-A237P made the ER-A235P version B; choosing ER-A235P wersja A with
    // deposits keeps deposits as groups 9 and 10.
    form.CBKasa->setCurrentIndex(0);
    form.CBKaucje->setCurrentIndex(1);
    EXPECT_EQ(notice(), "");
    form.BBOk->click();
    // Version A is recorded as eprom235 0, and with deposits chosen it uses deposit groups, so the
    // follower sees no deposit table.
    EXPECT_EQ(profile.config().eprom235, 0);
    EXPECT_TRUE(profile.DepositGroupsMode);
    EXPECT_EQ(depositTableSeen, false);

    // Cancel leaves the profile as it is.
    form.show();
    form.CBKasa->setCurrentIndex(3);
    form.BBCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(profile.config().kasa, KindA235);
}

TEST_F(KonfigTest, UnknownStoredModelSelectsNoEntry) {
    firstRun = false;
    // A kind that is not in the list selects no entry and shows the choose-a-model notice.
    profile.ApplyModel(7, true, 0);
    form.show();
    EXPECT_EQ(form.CBKasa->currentIndex(), -1);
    EXPECT_EQ(notice(), "Wybierz wersję kasy");
}

class MainWindowTest : public ::testing::Test {
protected:
    // The members are declared so that each exists before what takes it: ini comes before form,
    // whose INI path is built from it.
    MainWindowTest()
        : dm(profile), configuration(profile, dm, firstRun), documents(dm), dialogs(wait),
          prompts(configuration), flow(dialogs, prompts, documents, dm, configuration, "/prog/"),
          form(flow, dialogs, ini.path() + "/Zelny4.INI") {
        documents.files["/prog/Z235AK.ZTX"] = {0b001, 2};
    }

    ModelProfile profile;
    TDM dm;
    bool firstRun = false;
    Configuration configuration;
    test::FakeDocuments documents;
    TFormWait wait;
    test::ScriptedQtDialogs dialogs;
    test::ScriptedPrompts prompts;
    MainFlow flow;
    QTemporaryDir ini;
    TFormMain form;
};

TEST_F(MainWindowTest, ConnectAndDisconnectThroughTheModemDialog) {
    // With no modem window set, Connect only shows the message about the needed telephony library.
    form.TBConnect->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Do działania transmisji modemowych potrzebna jest biblioteka Telephony API "
                                        "(TAPI) w wersji 2.0 lub wyższej.");
    dialogs.messages.clear();

    // A modem that takes every command and connects at once.
    zelny::testing::FakeClock portClock;
    SystemClock clock;
    ModemConnection connection;
    ModemSettings line;
    line.id = 1;
    line.name = "Modem";
    line.port = "/dev/scripted";
    TFormModem::Hooks hooks;
    hooks.disconnect = [&] { form.disconnectModem(); };
    TFormModem modem(
        dialogs, connection, [&] { return std::vector<ModemSettings>{line}; },
        [&](PortReporter& reporter, const std::string&) -> std::unique_ptr<SerialPort> {
            auto port = std::make_unique<zelny::testing::ScriptedPort>(reporter, portClock);
            // Any command starting with ATD answers CONNECT, any other AT command OK, and other
            // text gets no answer.
            port->responder = [](const std::string& heard) -> std::string {
                if (heard.rfind("ATD", 0) == 0) return "\r\nCONNECT\r\n";
                return heard.rfind("AT", 0) == 0 ? "\r\nOK\r\n" : "";
            };
            return port;
        },
        clock, hooks);
    form.setModemWindows(&modem, nullptr);
    QTimer dial;
    bool dialled = false;
    // Connect opens the modem dialog modally; this tick waits until it lists a device, dials once
    // and checks Connect is disabled while dialling.
    QObject::connect(&dial, &QTimer::timeout, [&] {
        if (dialled || !modem.isVisible() || modem.CBDev->count() == 0) return;
        dialled = true;
        EXPECT_FALSE(form.TBConnect->isEnabled());
        modem.EdNumber->setText("123");
        modem.BBPolacz->click();
    });
    dial.start(50);
    form.TBConnect->click();
    // When the modal dialog returns, the connection is up, the buttons have swapped and one
    // success message was shown.
    EXPECT_TRUE(connection.up());
    EXPECT_TRUE(form.TBDisconnect->isEnabled());
    EXPECT_FALSE(form.TBConnect->isEnabled());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Połączenie zostało nawiązane");

    // Disconnecting drops the connection, closes the modem line and swaps the buttons back.
    form.TBDisconnect->click();
    EXPECT_FALSE(connection.up());
    EXPECT_FALSE(modem.IsLineOpen());
    EXPECT_TRUE(form.TBConnect->isEnabled());
    EXPECT_FALSE(form.TBDisconnect->isEnabled());
}

TEST_F(MainWindowTest, ToolbarCaptionsAndVisibility) {
    EXPECT_EQ(form.windowTitle(), "Zelny 4 - KWOR S.C.");
    const std::pair<QToolButton*, const char*> shown[] = {
        {form.TBWczytaj, "&Wczytaj"},   {form.TBZapisz, "&Zapisz"},  {form.TBRaporty, "&Raporty"},
        {form.TBGrupy, "&Grupy"},       {form.TBKody, "&Kody"},      {form.TBKaucje, "K&aucje"},
        {form.TBAbout, "&O programie"}, {form.TBLSH, "&Ustawienia"}, {form.TBKonfig, "Kon&figuracja"}};
    form.showPlaced();
    for (const auto& [button, caption] : shown) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_TRUE(button->isVisible()) << caption;
        EXPECT_FALSE(button->icon().isNull()) << caption;
    }
    EXPECT_EQ(form.TBConnect->text(), "&Połącz");
    EXPECT_EQ(form.TBDisconnect->text(), "Rozłąc&z");
    EXPECT_EQ(form.TBModem->text(), "Modem kasy");
    // The modem commands are offered; disconnecting waits for a call, and the
    // register modem wizard for its window.
    for (QToolButton* modem : {form.TBConnect, form.TBDisconnect, form.TBModem})
        EXPECT_TRUE(modem->isVisible());
    EXPECT_TRUE(form.TBConnect->isEnabled());
    EXPECT_FALSE(form.TBDisconnect->isEnabled());
    EXPECT_FALSE(form.TBModem->isEnabled()); // no wizard given here
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    // The start-up sequence ran once, after the window appeared.
    ASSERT_TRUE(test::processUntil([&] { return flow.shownOnce() && !wait.isVisible(); }));
    EXPECT_EQ(documents.loads.size(), 1u);
    form.hide();
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(documents.loads.size(), 1u);
}

TEST_F(MainWindowTest, WindowsOfLaterVersionsStayDisabledWithATooltip) {
    // Editors with no window attached stay disabled with the later-version tooltip.
    for (QToolButton* b : {form.TBRaporty, form.TBGrupy, form.TBKody, form.TBKaucje}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(b->toolTip(), "To okno będzie dostępne w kolejnej wersji programu.");
    }
    // An editor that is there opens; deposits only with the deposit table.
    QWidget kody, kaucje;
    form.setEditorWindow(TFormMain::Editor::Kody, &kody);
    form.setEditorWindow(TFormMain::Editor::Kaucje, &kaucje);
    EXPECT_TRUE(form.TBKody->isEnabled());
    EXPECT_FALSE(form.TBKaucje->isEnabled()); // ER-A235P A: deposits are groups
    form.TBKody->click();
    EXPECT_TRUE(kody.isVisible());
    // Applying a model with deposits and passing the profile to the window enables the deposits
    // editor.
    profile.ApplyModel(KindA275, true, 0);
    form.followProfile(profile);
    EXPECT_TRUE(form.TBKaucje->isEnabled());
}

TEST_F(MainWindowTest, AcceleratorsStartTheCommands) {
    form.showPlaced();
    ASSERT_TRUE(test::processUntil([&] { return flow.shownOnce() && !wait.isVisible(); }));
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    prompts.log.clear();
    // A save choice of 0 is preset so the save prompt reached by Alt+Z has its answer.
    prompts.saveChoice = 0;
    // A mnemonic clicks its button after a short flash.
    for (const auto key : {Qt::Key_W, Qt::Key_U, Qt::Key_O, Qt::Key_Z}) {
        const std::size_t before = prompts.log.size();
        QTest::keyClick(&form, key, Qt::AltModifier);
        // Up to 2000 is allowed because the click comes only after the button's flash.
        EXPECT_TRUE(test::processUntil([&] { return prompts.log.size() > before; }, 2000)) << key;
    }
    EXPECT_EQ(prompts.log, (std::vector<std::string>{"open", "transmission", "about", "whatToSave"}));
}

TEST_F(MainWindowTest, CloseIsRefusedWhileTheUserKeepsTheProgramOpen) {
    form.showPlaced();
    ASSERT_TRUE(test::processUntil([&] { return flow.shownOnce() && !wait.isVisible(); }));
    dm.Modified = true;
    dialogs.answers = {Dialogs::Answer::Cancel};
    // With unsaved data, Cancel refuses the close; No then closes without saving.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    dialogs.answers = {Dialogs::Answer::No};
    EXPECT_TRUE(form.close());
}

TEST_F(MainWindowTest, PlaceIsKeptInTheIniFile) {
    form.showPlaced();
    ASSERT_TRUE(test::processUntil([&] { return flow.shownOnce() && !wait.isVisible(); }));
    form.move(120, 90);
    const QPoint placed = form.pos();
    // Closing writes the window's position to the INI file under FormMain.
    EXPECT_TRUE(form.close());
    QSettings saved(ini.path() + "/Zelny4.INI", QSettings::IniFormat);
    EXPECT_EQ(saved.value("FormMain/Left").toInt(), placed.x());
    EXPECT_EQ(saved.value("FormMain/Top").toInt(), placed.y());

    TFormMain again(flow, dialogs, ini.path() + "/Zelny4.INI");
    again.showPlaced();
    EXPECT_EQ(again.pos(), placed);
    again.hide();

    // A place with only a corner left on the screen (stored on a larger one)
    // is not used: the window comes up centred on the primary screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QSettings corner(ini.path() + "/Zelny4.INI", QSettings::IniFormat);
    // Nine pixels from the right edge and eight from the bottom leave only a corner of the window
    // on the screen.
    corner.setValue("FormMain/Left", area.right() - 9);
    corner.setValue("FormMain/Top", area.bottom() - 8);
    corner.sync();
    TFormMain elsewhere(flow, dialogs, ini.path() + "/Zelny4.INI");
    elsewhere.showPlaced();
    // (Centred before the frame is known: within the frame's few pixels.)
    EXPECT_TRUE(area.contains(elsewhere.frameGeometry()));
    // The centre is allowed 10 pixels off because the window is placed before its frame size is
    // known.
    EXPECT_LE((elsewhere.frameGeometry().center() - area.center()).manhattanLength(), 10)
        << elsewhere.frameGeometry().x() << "," << elsewhere.frameGeometry().y();
    elsewhere.hide();
}

// The centred place is ((1280-600)/2, (994-400)/2) = (340, 297); at x 1180 exactly 1280-1180 = 100
// pixels of the title stay on the primary screen and the place is kept, while x 1181 leaves 99 and
// falls back to centred.
TEST(WindowPlacement, AStoredPlaceIsUsedOnlyWithTheTitleAreaOnAScreen) {
    const QRect primary(0, 0, 1280, 994); // 1280x1024 less a task bar
    const QRect second(1280, 0, 1920, 1080);
    const QSize window(600, 400);
    const QPoint centred(340, 297);
    struct Case {
        QPoint stored;
        QList<QRect> screens;
        QPoint expected;
    } cases[] = {
        {{100, 80}, {primary}, {100, 80}},
        {{1270, 1015}, {primary}, centred},    // a 10x9 corner
        {{1180, 500}, {primary}, {1180, 500}}, // 100 pixels of the title on the screen
        {{1181, 500}, {primary}, centred},     // 99
        {{100, 970}, {primary}, centred},      // the title runs off the bottom
        {{-500, -10}, {primary}, centred},     // the title above the screen
        {{2000, 300}, {primary, second}, {2000, 300}},
        {{2000, 300}, {primary}, centred},             // the second screen is gone
        {{1230, 300}, {primary, second}, {1230, 300}}, // mostly on the second screen
    };
    // Each stored place is tried as a 600 by 400 window against the given screens, with primary as
    // the fallback screen for centring.
    for (const Case& c : cases)
        EXPECT_EQ(placedPosition(QRect(c.stored, window), c.screens, primary), c.expected)
            << c.stored.x() << "," << c.stored.y();
}

} // namespace
