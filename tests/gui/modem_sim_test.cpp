// The modem dialog against zelny4-sim --modem on a pseudo-terminal: a call
// connected and its port used for a read of codes, the far side hanging up,
// a busy line, an empty number, no modem at all, the remembered modem.
#include "support/SimLine.h"
#include "GuiTest.h"

#include "gui/app/TFormWait.h"
#include "gui/engine/TFormZSH.h"
#include "gui/telephony/TFormECRModem.h"
#include "gui/telephony/TFormModem.h"
#include "gui/telephony/ModemPropertiesDialog.h"
#include "serial/PlatformPort.h"
#include "support/FakeClock.h"
#include "support/ScriptedPort.h"
#include "telephony/ModemList.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace zelny {
namespace {

using test::ScriptedQtDialogs;

// Each test gets its own temporary folder holding the modem list file. The form is built only when
// a test calls makeForm, so the list can be written first, or not at all as in the test with no
// modem.
struct ModemDialog : ::testing::Test {
    QTemporaryDir dir;
    std::filesystem::path path() const { return dir.path().toStdString(); }
    std::string listFile() const { return (path() / "Modemy.ini").string(); }

    // A first modem on a port that is not there, then the given one.
    void listModems(const std::string& port) {
        // The list gets exactly two entries. Index 0 is "Biurowy", on a path inside the temporary
        // folder that is never created. Index 1 is "Symulator", on the given port, so tests pick
        // index 1 to reach the simulator.
        ModemList list;
        ModemSettings absent;
        absent.name = "Biurowy";
        absent.port = (path() / "nie-ma").string();
        list.add(absent);
        ModemSettings sim;
        sim.name = "Symulator";
        sim.port = port;
        list.add(sim);
        list.write(listFile());
    }

    // wait must stay declared before dialogs, because dialogs is constructed with a reference to
    // it and members are initialised in declaration order.
    TFormWait wait;
    ScriptedQtDialogs dialogs{wait};
    ModemConnection connection;
    SystemClock clock;
    // These counters are raised only by the hooks set in makeForm, so a test can check that each
    // hook ran exactly once.
    int disconnects = 0;
    int markerSet = 0;
    int listOpened = 0;
    // This is held by pointer so a test can create the form after writing the list. Being the last
    // member, it is destroyed before connection and dialogs, which it was given.
    std::unique_ptr<TFormModem> form;

    void makeForm() {
        TFormModem::Hooks hooks;
        hooks.disconnect = [this] { ++disconnects; };
        hooks.useModemPort = [this] { ++markerSet; };
        hooks.openModemList = [this] { ++listOpened; };
        // The modem source lambda reads the list file again on every call, so changes to the file
        // between openings of the form are seen. The port factory opens the platform port by name
        // and passes -1 through unchanged.
        form = std::make_unique<TFormModem>(
            dialogs, connection, [this] { return ModemList::read(listFile()).modems(); },
            [](PortReporter& reporter, const std::string& name) { return OpenPlatformPort(reporter, name, -1); },
            clock, hooks);
    }
    void open() {
        form->show();
        // The deferred initialisation runs once the dialog is up.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // Waiting until the form is hidden, and not only until the combo is filled, covers the
        // case with no modem, where the form closes itself during its deferred start.
        ASSERT_TRUE(test::processUntil([&] { return form->CBDev->count() > 0 || !form->isVisible(); }));
    }
    std::string log() const { return form->Memo1->toPlainText().toStdString(); }
    // This only finds an exact match against the whole text of a recorded message.
    bool messageShown(const std::string& text) const {
        for (const auto& m : dialogs.messages)
            if (m.text == text) return true;
        return false;
    }
};

TEST_F(ModemDialog, CallCarriesAReadOfCodesUntilTheFarSideHangsUp) {
    // The state file gives the simulated register one product line, whose name "Chleb" later has
    // to appear in the codes that are read.
    test::writeBytes(path() / "kasa.txt", "[11]\n   7, 1,01,     0.99,Chleb           ,         3.96,    4.000,\n");
    test::SimLine sim(path(), {"--modem", "--dial-time", "200", "--hang-up-after", "12000", "--state",
                               (path() / "kasa.txt").string()});
    listModems(sim.port());
    makeForm();
    open();
    ASSERT_EQ(form->CBDev->count(), 2);
    form->CBDev->setCurrentIndex(1);
    form->EdNumber->setText("123");
    // While dialling, the connect button is disabled and the cancel button is shown.
    form->BBPolaczClick();
    EXPECT_FALSE(form->BBPolacz->isEnabled());
    EXPECT_TRUE(form->BBAnuluj->isVisibleTo(form.get()));
    // The dialog closes itself and is accepted once the call connects, so closing is the signal to
    // wait for, for up to 10000.
    ASSERT_TRUE(test::processUntil([&] { return !form->isVisible(); }, 10000)) << log();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(form->IsLineOpen());
    ASSERT_TRUE(connection.up());
    EXPECT_EQ(connection.portName, sim.port());
    // The useModemPort hook fires once, when the call is up.
    EXPECT_EQ(markerSet, 1);

    // A read through the communication window over the call's port.
    TFormZSH window(dialogs, [&] {
        // The port handle of the live call is put into the transmission settings, so the read goes
        // over the modem line.
        TransmissionSettings t("@!PKABC!@", 9600);
        t.portHandle = connection.handle;
        return t;
    });
    // This callback lets the communication window tell the modem form when it takes or releases
    // the call's port.
    window.setCallPortUse([&](bool inUse) { form->setPortInUse(inUse); });
    const std::string codes = (path() / "kody.txt").string();
    // /F names the output file in quotes, and the other switches are passed as they stand. A
    // result code of 0 together with "Chleb" in the file shows that the read reached the
    // simulator.
    window.Run("/F\"" + codes + "\" /T11 /AABDE /XU");
    EXPECT_EQ(window.resultCode(), 0);
    EXPECT_NE(test::readBytes(codes).find("Chleb"), std::string::npos);

    // The simulator was told to hang up after 12000, so this waits up to 30000 for the form to
    // report the dropped line.
    ASSERT_TRUE(test::processUntil([&] { return messageShown("Połączenie przerwane"); }, 30000)) << log();
    EXPECT_FALSE(connection.up());
    EXPECT_FALSE(form->IsLineOpen());
    // When the far side hangs up, the disconnect hook runs once and the form goes back to idle.
    EXPECT_EQ(disconnects, 1);
    EXPECT_TRUE(form->BBPolacz->isEnabled());
}

TEST_F(ModemDialog, BusyNumberReturnsTheDialogToIdle) {
    // The dial result given to the simulator makes the form log a busy line instead of connecting.
    test::SimLine sim(path(), {"--modem", "--dial-time", "200", "--dial-result", "7"});
    listModems(sim.port());
    makeForm();
    open();
    form->CBDev->setCurrentIndex(1);
    form->EdNumber->setText("123");
    form->BBPolaczClick();
    // The retry text is waited for first. After that, the busy text must stand on its own line in
    // the log.
    ASSERT_TRUE(test::processUntil([&] { return log().find("spróbuj pózniej") != std::string::npos; }, 10000))
        << log();
    EXPECT_NE(log().find("Linia zajęta\n"), std::string::npos) << log();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->BBPolacz->isEnabled());
    EXPECT_FALSE(form->BBAnuluj->isVisibleTo(form.get()));
    EXPECT_FALSE(connection.up());
}

TEST_F(ModemDialog, EmptyNumberIsRefusedBeforeAnythingHappens) {
    // This port is never opened, because the empty number is refused before any dialling.
    listModems("/dev/null-modem");
    makeForm();
    open();
    form->activateWindow();
    // Focus is put on the combo first. That way, finding it on EdNumber afterwards proves that the
    // form moved it there.
    form->CBDev->setFocus();
    ASSERT_TRUE(test::processUntil([&] { return QApplication::focusWidget() == form->CBDev; }));
    form->BBPolaczClick();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Nie podałeś numeru z którym mam połączyć !");
    EXPECT_EQ(QApplication::focusWidget(), form->EdNumber);
    EXPECT_TRUE(form->BBPolacz->isEnabled());
    // The log has no dialling text, so nothing was started.
    EXPECT_EQ(log().find("Łączę"), std::string::npos);
}

TEST_F(ModemDialog, WithoutAModemTheListIsOfferedThenTheDialogCloses) {
    // No list file is written, so the modem source returns no modems. The scripted Yes answers the
    // question offering the modem list, and that answer fires the openModemList hook.
    makeForm();
    dialogs.answers = {Dialogs::Answer::Yes};
    open();
    ASSERT_TRUE(test::processUntil([&] { return !form->isVisible(); }));
    ASSERT_EQ(dialogs.questions.size(), 1u);
    // An rfind from position 0 that returns 0 is a starts-with check, because the question goes on
    // past this text.
    EXPECT_EQ(dialogs.questions[0].text.rfind("Nie masz zainstalowanego żadnego modemu !", 0), 0u);
    EXPECT_EQ(listOpened, 1);
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

// The chosen index survives closing and reopening the same form. Once "Symulator" is removed from
// the file, the reopened form shows "Biurowy", the only modem left.
TEST_F(ModemDialog, TheChosenModemIsChosenAgainUntilItIsGone) {
    listModems("/dev/null-modem");
    makeForm();
    open();
    form->CBDev->setCurrentIndex(1);
    form->BBZamknij->click();
    ASSERT_FALSE(form->isVisible());
    open();
    EXPECT_EQ(form->CBDev->currentText(), "Symulator");
    form->BBZamknij->click();

    ModemList list = ModemList::read(listFile());
    list.remove(list.findByName("Symulator")->id);
    list.write(listFile());
    open();
    EXPECT_EQ(form->CBDev->currentText(), "Biurowy");
}

TEST_F(ModemDialog, PropertiesChangedForAModemShapeItsNextCalls) {
    listModems("/dev/scripted");
    zelny::testing::FakeClock portClock;
    std::vector<std::string> dialled;
    TFormModem::Hooks hooks;
    form = std::make_unique<TFormModem>(
        dialogs, connection, [this] { return ModemList::read(listFile()).modems(); },
        [&](PortReporter& reporter, const std::string&) -> std::unique_ptr<SerialPort> {
            auto port = std::make_unique<zelny::testing::ScriptedPort>(reporter, portClock);
            port->responder = [&](const std::string& heard) -> std::string {
                if (heard.rfind("ATD", 0) == 0) {
                    dialled.push_back(heard);
                    return "\r\nBUSY\r\n";
                }
                return "\r\nOK\r\n";
            };
            return port;
        },
        clock, hooks);
    open();
    form->CBDev->setCurrentIndex(1);
    // The timer is set before BBWlasciwosciClick, so that it runs while the properties dialog is
    // up, switches it to pulse dialling and accepts it.
    QTimer::singleShot(100, [&] {
        form->properties->RBPulse->setChecked(true);
        form->properties->accept();
    });
    form->BBWlasciwosciClick();
    // The list keeps its own values; the change lasts while the program runs.
    EXPECT_TRUE(ModemList::read(listFile()).findByName("Symulator")->tone);
    form->BBZamknij->click();
    open();
    ASSERT_EQ(form->CBDev->currentText(), "Symulator");
    form->EdNumber->setText("123");
    form->BBPolaczClick();
    // The BUSY answer returns the form to idle, and that re-enables the connect button.
    ASSERT_TRUE(test::processUntil([&] { return form->BBPolacz->isEnabled(); })) << log();
    ASSERT_EQ(dialled.size(), 1u);
    // ATDP is the Hayes dial command with pulse dialling, while ATDT in the next call is tone
    // dialling.
    EXPECT_EQ(dialled[0], "ATDP123\r");
    // The other modem keeps tone dialling.
    form->CBDev->setCurrentIndex(0);
    // The number is still "123" from before, and index 0 also reaches a scripted port, because the
    // factory ignores the port name.
    form->BBPolaczClick();
    ASSERT_TRUE(test::processUntil([&] { return dialled.size() == 2 && form->BBPolacz->isEnabled(); })) << log();
    EXPECT_EQ(dialled[1], "ATDT123\r");
}

// The wizard is built after the ModemDialog members it uses, dialogs and clock, which are base
// members and so exist first. It opens platform ports by name, like the modem form.
struct RegisterModemWizard : ModemDialog {
    TFormECRModem wizard{dialogs,
                         [](PortReporter& reporter, const std::string& name) {
                             return OpenPlatformPort(reporter, name, -1);
                         },
                         clock};
    // button is the id of a button in baudButtons, so it picks the speed.
    void choose(const std::string& port, int button) {
        wizard.show();
        wizard.EdPort->setText(QString::fromStdString(port));
        wizard.baudButtons->button(button)->click();
    }
};

TEST_F(RegisterModemWizard, NextNeedsAPortAndASpeed) {
    wizard.show();
    EXPECT_EQ(wizard.pages->currentWidget(), wizard.TSInfo);
    EXPECT_EQ(wizard.EdPort->text(), "COM2");
    EXPECT_FALSE(wizard.BBNext->isEnabled());
    EXPECT_FALSE(wizard.BBPrior->isEnabled());
    // Button id 3 selects 19200, and choosing a speed while the port text is filled enables Next.
    wizard.baudButtons->button(3)->click();
    EXPECT_TRUE(wizard.BBNext->isEnabled());
    EXPECT_EQ(wizard.chosenSpeed(), 19200);
    wizard.EdPort->clear();
    EXPECT_FALSE(wizard.BBNext->isEnabled());
}

TEST_F(RegisterModemWizard, ProgramsTheSimulatedModemAndSaysWhatNext) {
    // A simulator started with only --modem is used, and button id 2 picks the speed.
    test::SimLine sim(path(), {"--modem"});
    choose(sim.port(), 2);
    wizard.BBNext->click();
    EXPECT_EQ(wizard.pages->currentWidget(), wizard.TSProgram);
    const QStringList log = wizard.Memo->toPlainText().split('\n');
    // The log holds one line per programming command: exactly seven lines, each with the command,
    // its meaning and the reply.
    ASSERT_EQ(log.size(), 7) << wizard.Memo->toPlainText().toStdString();
    EXPECT_EQ(log[0], "AT&F (ustawienia fabryczne): OK");
    EXPECT_EQ(log[2], "ATS0=1 (odbieranie po pierwszym dzwonku): OK");
    // ATQ1 turns off result codes, so no reply to this last command is expected, and the
    // programming still counts as done.
    EXPECT_EQ(log[6], "ATQ1&W (bez kodów odpowiedzi, zapamiętanie ustawień): brak odpowiedzi");
    EXPECT_EQ(wizard.LStatus->text(),
              "Modem został zaprogramowany. Wyłącz modem, odłącz go od komputera i podłącz do kasy.");
    EXPECT_TRUE(dialogs.messages.empty());
    // After programming, the port is closed and Next stays disabled.
    EXPECT_FALSE(wizard.portOpen());
    EXPECT_FALSE(wizard.BBNext->isEnabled());
}

TEST_F(RegisterModemWizard, PortThatIsNotThereIsSaid) {
    choose((path() / "nie-ma").string(), 2);
    wizard.BBNext->click();
    // Failing to open the port leaves the wizard on its first page, with one message that starts
    // with the port's path.
    EXPECT_EQ(wizard.pages->currentWidget(), wizard.TSInfo);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.rfind("Nie mogę otworzyć portu " + (path() / "nie-ma").string(), 0), 0u)
        << dialogs.messages[0].text;
    EXPECT_FALSE(wizard.portOpen());
}

} // namespace
} // namespace zelny
