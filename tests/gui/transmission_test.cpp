// The transmission settings: stored port and speed brought into the dialog,
// the port name check, and the dialog's OK.
#include "GuiTest.h"

#include "gui/app/TFormOdczyt.h"
#include "gui/app/TFormUstawienia.h"
#include "gui/app/TFormWait.h"
#include "gui/app/TFormWyslanie.h"
#include "app/TransmissionSettings.h"
#include "common/Errors.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zelny;

namespace {

// One row of the table below: the stored settings, modem port and edit-box text given to the
// preparation, then what it must leave in the settings and return for the dialog.
struct PrepareCase {
    const char* name;
    std::string port;
    int baud;
    // Left empty in the cases where the modem has no connection.
    ModemPort modem;
    std::string editBefore;
    // expected
    PortButton button;
    std::string storedPort;
    int storedBaud;
    std::string editAfter;
    bool com1Enabled;
    bool com2Enabled;
    bool modemEnabled;
};

// The cases show the rules: "com2" picks the COM2 button but stays lower case, an unknown port
// picks Other and fills the box, an unlisted speed such as 1200 becomes 9600, an empty port or an
// unconnected modem marker becomes COM1, a stored port matching the modem's (case ignored) becomes
// the modem marker, a modem on COM1 disables that button, and a box naming the modem's port gets
// "?" appended.
TEST(PrepareTransmissionSettings, CasesOfStoredPortSpeedAndModem) {
    // clang-format off
    const PrepareCase cases[] = {
        {"lower-case com2", "com2", 9600, {}, "COM3", PortButton::Com2, "com2", 9600, "COM3", true, true, false},
        {"other port", "COM5", 4800, {}, "COM3", PortButton::Other, "COM5", 4800, "COM5", true, true, false},
        {"device path", "/dev/ttyUSB0", 2400, {}, "COM3", PortButton::Other, "/dev/ttyUSB0", 2400, "/dev/ttyUSB0",
         true, true, false},
        {"unknown speed", "COM1", 1200, {}, "COM3", PortButton::Com1, "COM1", 9600, "COM3", true, true, false},
        {"empty port", "", 19200, {}, "COM3", PortButton::Com1, "COM1", 19200, "COM3", true, true, false},
        {"modem marker, no connection", kModemPortMarker, 9600, {}, "COM3", PortButton::Com1, "COM1", 9600, "COM3",
         true, true, false},
        {"modem marker, connected", kModemPortMarker, 9600, "COM2", "COM3", PortButton::Modem, kModemPortMarker, 9600,
         "COM3", true, true, true},
        {"stored port is the modem's", "com2", 9600, "COM2", "COM3", PortButton::Modem, kModemPortMarker, 9600, "COM3",
         true, true, true},
        {"modem occupies COM1", "COM2", 9600, "com1", "COM3", PortButton::Com2, "COM2", 9600, "COM3", false, true,
         true},
        {"virtual register", kVirtualPortMarker, 19200, {}, "COM3", PortButton::Virtual, kVirtualPortMarker, 19200,
         "COM3", true, true, false},
        {"edit box names the modem's port", "COM2", 9600, "COM7", "COM7", PortButton::Com2, "COM2", 9600, "COM7?",
         true, true, true},
    };
    // clang-format on
    for (const PrepareCase& c : cases) {
        StoredSettings s;
        s.portName = c.port;
        s.baud = c.baud;
        // The stored settings are corrected in place, and the returned choice is what the dialog's
        // buttons and edit box are set from.
        const TransmissionChoice choice = PrepareTransmissionSettings(s, c.modem, c.editBefore);
        EXPECT_EQ(choice.port, c.button) << c.name;
        EXPECT_EQ(s.portName, c.storedPort) << c.name;
        EXPECT_EQ(s.baud, c.storedBaud) << c.name;
        // The returned speed always equals the corrected stored speed.
        EXPECT_EQ(choice.speed, c.storedBaud) << c.name;
        EXPECT_EQ(choice.portNameText, c.editAfter) << c.name;
        EXPECT_EQ(choice.com1Enabled, c.com1Enabled) << c.name;
        EXPECT_EQ(choice.com2Enabled, c.com2Enabled) << c.name;
        // The Other button stays enabled in every case.
        EXPECT_TRUE(choice.otherEnabled) << c.name;
        EXPECT_EQ(choice.modemEnabled, c.modemEnabled) << c.name;
    }
}

TEST(ValidatePortName, EmptyNameIsRefusedAndTheModemsPortMeansTheModem) {
    // An empty name must throw EZelnyError; reaching FAIL() means nothing was thrown.
    try {
        ValidatePortName("", {});
        FAIL();
    } catch (const EZelnyError& e) {
        EXPECT_STREQ(e.what(), "Nazwa portu nie może być pusta !");
    }
    EXPECT_EQ(ValidatePortName("COM4", {}), "COM4");
    // The modem's "com4", upper-cased to "COM4", equals the typed "COM4", so the name is replaced
    // by the modem marker.
    EXPECT_EQ(ValidatePortName("COM4", std::string("com4")), kModemPortMarker);
    // The name of the virtual register is turned into its marker even with no modem.
    EXPECT_EQ(ValidatePortName("Wirtualna", {}), kVirtualPortMarker);
    EXPECT_EQ(ValidatePortName("com4", std::string("com4")),
              "com4"); // compared exactly with the upper-cased name
}

// The dialog works on the fixture's stored settings and asks a lambda for the modem each time, so
// a test can set modem or stored before showing it.
class UstawieniaTest : public ::testing::Test {
protected:
    // The members are declared in the order they are built here: wait, dialogs, stored and modem
    // all exist before form receives references to them.
    UstawieniaTest()
        : dialogs(wait), form(
                             stored, [this] { return modem; }, dialogs) {}

    // Showing the dialog prepares it from the stored settings, as the stored speed rewritten at
    // show in the next tests shows.
    void showAndPrepare() {
        form.show();
        QApplication::processEvents();
    }

    TFormWait wait;
    test::ScriptedQtDialogs dialogs;
    StoredSettings stored;
    ModemPort modem;
    TFormUstawienia form;
};

// Nothing is shown or stored yet, so this checks the dialog's defaults.
TEST_F(UstawieniaTest, StartsWithCom1And9600AndCom3InTheEditBox) {
    EXPECT_EQ(form.windowTitle(), "Ustawienia (parametry transmisji)");
    EXPECT_TRUE(form.RBP1->isChecked());
    EXPECT_EQ(form.EdPortName->currentText(), "COM3");
    EXPECT_TRUE(form.speedButton(9600)->isChecked());
    EXPECT_TRUE(form.RBModem->isVisibleTo(&form));
    EXPECT_EQ(form.GBPort->title(), "Port");
    EXPECT_EQ(form.RGPredkosc->title(), "Prędkość");
}

// Showing writes the corrected speed 9600 back into stored at once; OK then stores the port
// upper-cased.
TEST_F(UstawieniaTest, StoredCom2And1200AreShownAsCom2And9600) {
    stored.portName = "com2";
    stored.baud = 1200;
    showAndPrepare();
    EXPECT_TRUE(form.RBP2->isChecked());
    EXPECT_TRUE(form.speedButton(9600)->isChecked());
    EXPECT_EQ(stored.baud, 9600);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(stored.portName, "COM2");
    EXPECT_EQ(stored.baud, 9600);
}

// An unknown port name is kept as typed, and a changed speed button is stored by OK.
TEST_F(UstawieniaTest, StoredCom5SelectsTheOtherPortAndOkKeepsIt) {
    stored.portName = "COM5";
    stored.baud = 19200;
    showAndPrepare();
    EXPECT_TRUE(form.RBPother->isChecked());
    EXPECT_EQ(form.EdPortName->currentText(), "COM5");
    EXPECT_TRUE(form.speedButton(19200)->isChecked());
    form.speedButton(2400)->setChecked(true);
    form.accept();
    EXPECT_EQ(stored.portName, "COM5");
    EXPECT_EQ(stored.baud, 2400);
}

// Choosing the virtual register stores its marker, and preparing again selects its own button
// rather than Other.
TEST_F(UstawieniaTest, TheVirtualRegisterIsAChoiceOfItsOwnAndTypingItsNameChoosesIt) {
    showAndPrepare();
    EXPECT_EQ(form.RBVirtual->text(), "Kasa &wirtualna (do nauki i prób)");
    form.RBVirtual->setChecked(true);
    form.accept();
    EXPECT_EQ(stored.portName, kVirtualPortMarker);
    showAndPrepare();
    EXPECT_TRUE(form.RBVirtual->isChecked());

    // Typing the name in lower case with Other chosen still stores the marker and switches the
    // button to the virtual register.
    form.RBPother->setChecked(true);
    form.EdPortName->setEditText("wirtualna");
    form.accept();
    EXPECT_EQ(stored.portName, kVirtualPortMarker);
    EXPECT_TRUE(form.RBVirtual->isChecked());
}

// Both transmission dialogs are built over the same settings dialog, so showing any of the three
// runs the same preparation and moves the radio buttons of form.
TEST_F(UstawieniaTest, ModemMarkerWithoutConnectionBecomesCom1InEveryDialog) {
    TFormOdczyt odczyt(form);
    TFormWyslanie wyslanie(form);
    for (QDialog* d : std::initializer_list<QDialog*>{&form, &odczyt, &wyslanie}) {
        // The marker is put back before each dialog because the previous show has already changed
        // it to COM1.
        stored.portName = kModemPortMarker;
        d->show();
        QApplication::processEvents();
        EXPECT_EQ(stored.portName, "COM1") << d->objectName().toStdString();
        EXPECT_TRUE(form.RBP1->isChecked());
        // With modem empty there is no connection, so the modem choice stays disabled.
        EXPECT_FALSE(form.RBModem->isEnabled());
        d->hide();
    }
}

// The refused OK still hides the dialog with a Rejected result, and neither the port nor the speed
// chosen at 19200 is stored.
TEST_F(UstawieniaTest, EmptyCustomNameIsRefusedAndNothingIsStored) {
    stored.portName = "COM2";
    stored.baud = 4800;
    showAndPrepare();
    form.RBPother->setChecked(true);
    form.EdPortName->setEditText("");
    form.speedButton(19200)->setChecked(true);
    form.accept();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Nazwa portu nie może być pusta !");
    EXPECT_EQ(dialogs.messages[0].severity, Severity::Error);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(stored.portName, "COM2");
    EXPECT_EQ(stored.baud, 4800);
}

// Network addresses pass through unchanged when they carry a port; one without a port is refused
// with a message and the old COM2 stays.
TEST_F(UstawieniaTest, NetworkAddressesAreStoredAsTypedAndAMalformedOneIsRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"rfc2217://serwer-kas:2217", nullptr},
        {"tcp://[::1]:4001", nullptr},
        {"tcp://serwer-kas", "Nieprawidłowy adres portu sieciowego \"tcp://serwer-kas\": brak numeru portu po "
                             "nazwie hosta. Podaj tcp://HOST:PORT albo rfc2217://HOST:PORT."},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        stored.portName = "COM2";
        dialogs.messages.clear();
        // Shown again each round because the previous accept hid the dialog.
        showAndPrepare();
        form.RBPother->setChecked(true);
        form.EdPortName->setEditText(name);
        form.accept();
        if (message) {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, message);
            EXPECT_EQ(stored.portName, "COM2");
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(stored.portName, name);
        }
    }
}

// Leaving an empty box with Tab gives the empty-name message once.
TEST_F(UstawieniaTest, LeavingAnEmptyNameShowsTheMessageOnce) {
    showAndPrepare();
    // Key focus moves with Tab only in the active window, so the test waits for activation first.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.EdPortName->setFocus();
    form.EdPortName->setEditText("");
    QTest::keyClick(form.EdPortName, Qt::Key_Tab);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Nazwa portu nie może być pusta !");

    // Clicking OK straight from the box: OK's own check speaks, once.
    form.RBPother->setChecked(true);
    form.EdPortName->setFocus();
    // The click takes focus from the box, which would also run the leave check; the count of two
    // proves only one further message was shown.
    QTest::mouseClick(form.findChild<QPushButton*>("BBOK"), Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(UstawieniaTest, TypingANameChoosesTheOtherPort) {
    showAndPrepare();
    form.EdPortName->setFocus();
    // Any typing in the box checks Other.
    QTest::keyClicks(form.EdPortName, "X");
    EXPECT_TRUE(form.RBPother->isChecked());
}

// The list names an adapter by its product; what is stored is its path, as
// before, whether it is picked from the list or completed while typing.
TEST_F(UstawieniaTest, AListedDeviceShowsItsDescriptionButStoresItsPath) {
    // Each device is a path and a description; an empty description lists the bare path, others
    // are listed as the path, a dash and the description.
    form.offerDevices({{"/dev/ttyS0", ""}, {"/dev/ttyUSB0", "USB-Serial Controller"}});
    stored.portName = "COM2";
    showAndPrepare();
    // Stored COM2 matches its own button, so the edit box keeps its default COM3.
    EXPECT_EQ(form.EdPortName->currentText(), "COM3");
    QAbstractItemView* list = form.EdPortName->view();
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data().toString().toStdString(), "/dev/ttyS0");
    EXPECT_EQ(list->model()->index(1, 0).data().toString().toStdString(),
              "/dev/ttyUSB0 — USB-Serial Controller");

    form.EdPortName->showPopup();
    const QModelIndex usb = list->model()->index(1, 0);
    // Clicking the centre of the second row's rectangle picks it; the edit text becomes the bare
    // path and Other is checked.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(usb).center());
    EXPECT_EQ(form.EdPortName->currentText().toStdString(), "/dev/ttyUSB0");
    EXPECT_TRUE(form.RBPother->isChecked());
    form.accept();
    EXPECT_EQ(stored.portName, "/dev/ttyUSB0");

    form.show();
    QApplication::processEvents();
    form.EdPortName->setEditText("");
    form.EdPortName->setFocus();
    // Typing a prefix completes to the listed path, not to its description.
    QTest::keyClicks(form.EdPortName, "/dev/ttyU");
    EXPECT_EQ(form.EdPortName->currentText().toStdString(), "/dev/ttyUSB0");
    form.accept();
    EXPECT_EQ(stored.portName, "/dev/ttyUSB0");
}

// A modem on COM1 enables the modem choice and disables the COM1 button; typing COM1 under Other
// then stores the modem marker and checks the modem button.
TEST_F(UstawieniaTest, ConnectedModemIsOfferedAndItsPortNameChoosesIt) {
    modem = "COM1";
    stored.portName = "COM2";
    showAndPrepare();
    EXPECT_TRUE(form.RBModem->isEnabled());
    EXPECT_FALSE(form.RBP1->isEnabled());
    form.RBPother->setChecked(true);
    form.EdPortName->setEditText("COM1");
    form.accept();
    EXPECT_EQ(stored.portName, kModemPortMarker);
    EXPECT_TRUE(form.RBModem->isChecked());
}

TEST(OdczytWyslanie, CaptionsTicksAndButtons) {
    TFormWait wait;
    test::ScriptedQtDialogs dialogs(wait);
    StoredSettings stored;
    TFormUstawienia ustawienia(
        stored, [] { return ModemPort(); }, dialogs);
    // The read and send dialogs take the settings dialog, which their settings button opens.
    TFormOdczyt odczyt(ustawienia);
    EXPECT_EQ(odczyt.windowTitle(), "Odczyt danych z kasy");
    EXPECT_TRUE(odczyt.CBUsunPrzedTransmisja->isChecked());
    EXPECT_TRUE(odczyt.CBZLicznikami->isChecked());
    EXPECT_EQ(odczyt.CBUsunPrzedTransmisja->text(), "Usuń dane z edytora przed transmisją");
    EXPECT_EQ(odczyt.CBZLicznikami->text(), "Odczytaj z licznikami sprzedaży");
    EXPECT_EQ(odczyt.BBOdczytaj->text(), "&Odczytaj");
    EXPECT_EQ(odczyt.BBUstawienia->text(), "&Ustawienia");
    TFormWyslanie wyslanie(ustawienia);
    EXPECT_EQ(wyslanie.windowTitle(), "Wysłanie danych do kasy");
    EXPECT_EQ(wyslanie.BBWyslij->text(), "&Wyślij");

    // The settings button opens the transmission dialog over the read dialog.
    odczyt.show();
    // A zero-time single shot runs inside the modal loop started by the click, checks the settings
    // dialog is the active modal and rejects it so click() can return.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), &ustawienia);
        ustawienia.reject();
    });
    odczyt.BBUstawienia->click();
    EXPECT_FALSE(ustawienia.isVisible());
}

} // namespace
