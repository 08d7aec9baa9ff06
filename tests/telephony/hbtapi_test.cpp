// The call-control layer against a scripted Hayes modem on a fake clock: the
// call set-up, every dial result, a result that never comes, the carrier
// lost after connecting, a port held by another program, and hanging up.
#include "telephony/HbTAPI.h"

#include "support/FakeClock.h"
#include "support/ScriptedPort.h"

#include <gtest/gtest.h>

namespace zelny {
namespace {

using namespace tapi;
using testing::FakeClock;
using testing::ScriptedPort;

// Only id, name and port are set; every other setting keeps its default.
ModemSettings modem(std::uint32_t id, std::string name, std::string port) {
    ModemSettings m;
    m.id = id;
    m.name = std::move(name);
    m.port = std::move(port);
    return m;
}

// The port factory records each requested name, builds a ScriptedPort on the fake clock, applies
// `script`, and hands ownership to the layer. `opened` is therefore a borrowed pointer. tapi is
// declared last so that clock and the vectors its callbacks use already exist when it is built.
class HbTAPITest : public ::testing::Test {
protected:
    HbTAPITest() {
        // OnStatus is set before Initialize, so every progress text ends up in statuses.
        tapi.OnStatus = [this](const std::string& s) { statuses.push_back(s); };
        tapi.Initialize();
    }

    // Runs the monitor until a notification comes or the steps run out.
    void monitor(int steps = 5) {
        // The monitor is driven by hand on the test thread. Because the loop stops at the first
        // notification, seen must be empty beforehand or no step runs.
        for (int i = 0; i < steps && seen.empty(); ++i)
            tapi.monitorStep();
    }

    FakeClock clock;
    std::vector<ModemSettings> lines{modem(0x11, "Pierwszy", "/dev/ttyS1"), modem(0x22, "Drugi", "/dev/ttyUSB0")};
    std::vector<LineNotification> seen;
    std::vector<std::string> statuses;
    std::vector<std::string> portNames;
    // How the next port the layer makes behaves.
    std::function<void(ScriptedPort&)> script;
    ScriptedPort* opened = nullptr;
    THbTAPI tapi{[this] { return lines; },
                 [this](PortReporter& reporter, const std::string& name) -> std::unique_ptr<SerialPort> {
                     portNames.push_back(name);
                     auto made = std::make_unique<ScriptedPort>(reporter, clock);
                     if (script) script(*made);
                     opened = made.get();
                     return made;
                 },
                 clock, [this](const LineNotification& n) { seen.push_back(n); }, false};
};

// The scripted port is made by the layer; tests script it through a
// responder that answers each command by its text.
std::function<std::string(const std::string&)> modemAnswering(std::string dialReply) {
    // Commands are matched by their prefix. AT&F gets its echo back because echo is still on until
    // ATE0 goes out; anything not starting with AT gets silence.
    return [dialReply](const std::string& heard) -> std::string {
        if (heard.rfind("ATD", 0) == 0) return dialReply;
        if (heard == "AT&F\r") return "AT&F\r\r\nOK\r\n"; // still echoing
        if (heard.rfind("AT", 0) == 0) return "\r\nOK\r\n";
        return "";
    };
}

TEST_F(HbTAPITest, LinesAreTheModemListWithTheirPermanentIdentifiers) {
    // There is one line per ModemSettings entry, indexed from 0, and GetLineInfo(1) is the second.
    ASSERT_EQ(tapi.lineCount(), 2);
    const TLineInfo second = tapi.GetLineInfo(1);
    EXPECT_EQ(second.permanentLineId, 0x22u);
    EXPECT_EQ(second.name, "Drugi");
    EXPECT_EQ(second.apiVersion, kApiVersion);
    EXPECT_EQ(second.mediaModes & LINEMEDIAMODE_DATAMODEM, LINEMEDIAMODE_DATAMODEM);
    // The message is checked, then rethrown so EXPECT_THROW still sees the type.
    EXPECT_THROW(
        {
            try {
                tapi.GetLineInfo(2);
            } catch (const EHbTAPI& e) {
                EXPECT_STREQ(e.what(), "Błąd w programie: Nieprawidłowy numer urządzenia TAPI ! (GetLineInfo)");
                throw;
            }
        },
        EHbTAPI);
    // After Shutdown, even a valid index throws the not-initialized error.
    tapi.Shutdown();
    try {
        tapi.GetDevConfig(0);
        FAIL();
    } catch (const EHbTAPI& e) {
        EXPECT_STREQ(e.what(), "Błąd w programie: HbTAPI nie zostało jeszcze zainicjowane ! (GetDevConfig)");
    }
}

TEST_F(HbTAPITest, CallIsSetUpAndEachDialResultBecomesItsCallState) {
    struct Case {
        std::string reply;
        std::vector<LineNotification> expected;
    };
    // The numeric reply "1\r" connects just as the verbal CONNECT does. RING followed by NO
    // CARRIER counts as no answer, and BUSY is the only reply that gives two notifications.
    const std::vector<Case> cases = {
        {"\r\nCONNECT 9600\r\n", {{kCallStateMessage, LINECALLSTATE_CONNECTED, 0}}},
        {"1\r", {{kCallStateMessage, LINECALLSTATE_CONNECTED, 0}}},
        {"\r\nBUSY\r\n",
         {{kCallStateMessage, LINECALLSTATE_BUSY, LINEBUSYMODE_STATION},
          {kCallStateMessage, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_BUSY}}},
        {"\r\nNO DIALTONE\r\n", {{kCallStateMessage, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE}}},
        {"\r\nNO ANSWER\r\n", {{kCallStateMessage, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER}}},
        {"\r\nRING\r\n\r\nNO CARRIER\r\n",
         {{kCallStateMessage, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER}}},
        {"\r\nERROR\r\n", {{kCallStateMessage, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        seen.clear();
        statuses.clear();
        // The lambda captures c by reference and is applied to the fresh port each MakeCall
        // creates.
        script = [&](ScriptedPort& p) { p.responder = modemAnswering(c.reply); };
        // Index 1 selects the second modem's port. The dash is dropped, so the number dialled is
        // 123.
        tapi.MakeCall(1, "12-3", 0);
        EXPECT_EQ(portNames.back(), "/dev/ttyUSB0");
        EXPECT_EQ(opened->lastBaudRate(), 9600);
        // The default sequence is the probe AT, the factory reset, setup with dial-tone wait (X4)
        // and speaker on (M1), then tone dialling.
        EXPECT_EQ(opened->written(), "AT\rAT&F\rATE0V1X4M1\rATDT123\r");
        EXPECT_EQ(statuses, (std::vector<std::string>{"Łączę...", "."}));
        EXPECT_TRUE(seen.empty()); // nothing before the monitor has read the result
        monitor(8);
        monitor(2); // the busy line's end comes with it
        // These steps run even after a notification arrives, so a second one such as busy's
        // disconnect is collected, and the comparison shows nothing extra follows.
        for (int i = 0; i < 3; ++i)
            tapi.monitorStep();
        EXPECT_EQ(seen, c.expected);
        // Closing here makes the next case start with a new port.
        tapi.Close();
    }
}

TEST_F(HbTAPITest, PropertiesSetForALineShapeTheCall) {
    ModemSettings changed = lines[0];
    changed.tone = false;
    changed.waitForDialTone = false;
    changed.speaker = false;
    changed.initString = "ATZ";
    changed.baud = 19200;
    // The encoded settings round-trip unchanged through GetDevConfig.
    tapi.SetDevConfig(0, encodeDevConfig(changed));
    EXPECT_EQ(tapi.GetDevConfig(0), encodeDevConfig(changed));
    script = [](ScriptedPort& p) { p.responder = modemAnswering(""); };
    tapi.MakeCall(0, "(0 22) 555 12 34", 0);
    // Compared with the defaults, ATZ replaces AT&F, no dial-tone wait turns X4 into X3, speaker
    // off turns M1 into M0, and pulse dialling turns ATDT into ATDP. The number loses its spaces
    // and parentheses, giving 0225551234.
    EXPECT_EQ(opened->written(), "AT\rATZ\rATE0V1X3M0\rATDP0225551234\r");
    EXPECT_EQ(opened->lastBaudRate(), 19200);
    // Config text the layer does not accept throws EZelnyError rather than EHbTAPI.
    EXPECT_THROW(tapi.SetDevConfig(0, "Glosnik=2\n"), EZelnyError);
}

TEST_F(HbTAPITest, ConnectedCallHandsOverItsPortAndHangsUpOnClose) {
    script = [](ScriptedPort& p) { p.responder = modemAnswering("\r\nCONNECT\r\n"); };
    // Before any call there is no handle. Even after dialling, the handle stays unavailable until
    // the monitor has reported the connection.
    EXPECT_THROW(tapi.CommHandle(), EHbTAPI);
    tapi.MakeCall(0, "123", 0);
    try {
        tapi.CommHandle();
        FAIL();
    } catch (const EHbTAPI& e) {
        EXPECT_STREQ(e.what(), "Nie mogę uzyskać identyfikatora portu połączenia modemowego");
    }
    monitor();
    ASSERT_EQ(seen.size(), 1u);
    // 42 is ScriptedPort's default descriptor, and asking twice gives the same handle.
    EXPECT_EQ(tapi.CommHandle(), 42);
    EXPECT_EQ(tapi.CommHandle(), 42);
    EXPECT_EQ(tapi.PortName(), "/dev/ttyS1");

    // Online: the probe goes unanswered, so the escape comes between two
    // silences, then the hang-up.
    // Heard as the modem hears it: the port is gone once the call is closed.
    std::vector<std::string> after;
    std::vector<std::uint32_t> ticks;
    // Replacing the responder after connecting records each command the layer sends and the
    // fake-clock time it was heard.
    opened->responder = [&](const std::string& heard) {
        after.push_back(heard);
        ticks.push_back(clock.tick());
        return heard == "+++" || heard == "ATH\r" ? "\r\nOK\r\n" : "";
    };
    tapi.Close();
    EXPECT_EQ(after, (std::vector<std::string>{"AT\r", "+++", "ATH\r"}));
    ASSERT_EQ(ticks.size(), 3u);
    // Idle reads advance the fake clock (350 ms each in ScriptedPort), so this gap is silence the
    // layer waited out between the unanswered probe and the escape.
    EXPECT_GE(ticks[1] - ticks[0], 1100u);
    EXPECT_FALSE(tapi.isOpen());
    try {
        tapi.CommHandle();
        FAIL();
    } catch (const EHbTAPI& e) {
        // Once the call is closed, the error changes to say the connection is not active.
        EXPECT_STREQ(e.what(), "Połączenie modemowe nie jest aktywne");
    }
}

TEST_F(HbTAPITest, RemoteHangUpAfterConnectIsADisconnection) {
    script = [](ScriptedPort& p) { p.responder = modemAnswering("\r\nCONNECT\r\n"); };
    tapi.MakeCall(0, "123", 0);
    monitor();
    seen.clear();
    // Bytes the modem sends unasked are read by the monitor, which reports a normal disconnection.
    opened->feed("\r\nNO CARRIER\r\n");
    monitor();
    EXPECT_EQ(seen, (std::vector<LineNotification>{
                        {kCallStateMessage, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL}}));
}

TEST_F(HbTAPITest, DroppedCarrierEndsTheCallEvenWhileTheEngineHasThePort) {
    script = [](ScriptedPort& p) { p.responder = modemAnswering("\r\nCONNECT\r\n"); };
    tapi.MakeCall(0, "123", 0);
    // Carrier detect is raised while connected, so dropping it later is what ends the call.
    opened->cd = true;
    monitor();
    seen.clear();
    tapi.setPortInUse(true);
    // The engine's bytes are not the monitor's to read.
    opened->feed("\r\nNO CARRIER\r\n");
    tapi.monitorStep();
    // The fed NO CARRIER is ignored while the port is in use.
    EXPECT_TRUE(seen.empty());
    opened->cd = false;
    // Carrier loss, read from modem status, still ends the call.
    tapi.monitorStep();
    EXPECT_EQ(seen, (std::vector<LineNotification>{
                        {kCallStateMessage, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL}}));
}

TEST_F(HbTAPITest, DialResultThatNeverComesGivesUpTheCall) {
    // With dialMs at 60000 and each idle read costing 350 ms, about 172 monitor steps pass the
    // limit, so 1000 steps leave room.
    tapi.setTiming({.replyMs = 3000, .dialMs = 60000});
    script = [](ScriptedPort& p) { p.responder = modemAnswering(""); };
    tapi.MakeCall(0, "123", 0);
    const std::uint32_t dialled = clock.tick();
    monitor(1000);
    EXPECT_EQ(seen, (std::vector<LineNotification>{
                        {kCallStateMessage, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER}}));
    EXPECT_GE(clock.tick() - dialled, 60000u);
    EXPECT_EQ(opened->writes().back().bytes, "\r"); // the modem gives up dialling
}

TEST_F(HbTAPITest, FailuresBeforeTheDialCloseTheLine) {
    struct Case {
        const char* name;
        std::function<void(ScriptedPort&)> script;
        std::string message;
    };
    // Every command in "init refused" gets "4\r", and the error names AT&F. "/dev/scripted" comes
    // from the scripted port's own open error.
    const std::vector<Case> cases = {
        {"port held by another program", [](ScriptedPort& p) { p.busyOnOpen = true; },
         "Błąd TAPI: Nie mogę w tej chwili wybrać numeru. Prawdopodobnie inna aplikacja korzysta z modemu."},
        {"port missing", [](ScriptedPort& p) { p.failOpen = true; },
         "Nie mogę otworzyć portu modemu /dev/ttyS1. Blad(2) otwarcia portu /dev/scripted. No such file or directory"},
        {"modem silent", [](ScriptedPort& p) { p.responder = [](const std::string&) { return std::string(); }; },
         "Modem na porcie /dev/ttyS1 nie odpowiada."},
        {"init refused",
         [](ScriptedPort& p) { p.responder = [](const std::string&) { return std::string("4\r"); }; },
         "Modem odrzucił polecenie \"AT&F\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statuses.clear();
        script = c.script;
        try {
            tapi.MakeCall(0, "123", 0);
            ADD_FAILURE() << "no failure";
        } catch (const EHbTAPI& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_FALSE(tapi.isOpen());
        // Each failure shows the dialling status, then the error status, and leaves the line
        // closed.
        EXPECT_EQ(statuses, (std::vector<std::string>{"Łączę...", "Błąd łączenia."}));
    }
}

TEST_F(HbTAPITest, NumbersAreDialledOnlyAsDialCharacters) {
    // Spaces, parentheses, dashes and slashes are dropped, and w is upper-cased. Comma, * and #
    // are kept, while ;, CR and + are refused, and so is a number with no digits left such as
    // "---".
    EXPECT_EQ(THbTAPI::dialDigits("0 (22) 555-12/34"), "0225551234");
    EXPECT_EQ(THbTAPI::dialDigits("0w,*31#"), "0W,*31#");
    for (const char* bad : {"123;H", "123\rATH", "+48 22", "---"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(THbTAPI::dialDigits(bad), EHbTAPI);
    }
    // Refused before the port is touched.
    EXPECT_THROW(tapi.MakeCall(0, "12;3", 0), EHbTAPI);
    // The port factory was never called.
    EXPECT_TRUE(portNames.empty());
}

TEST(HbTAPIErrors, LineErrorTexts) {
    EXPECT_EQ(EHbTAPILineErr::messageOf(LINEERR_BADDEVICEID), "Błąd TAPI: TAPI: Nieprawidłowy numer urządzenia.");
    EXPECT_EQ(EHbTAPILineErr::messageOf(LINEERR_INCOMPATIBLEAPIVERSION),
              "Błąd TAPI: Niekompatybilna wersja Telephony API.");
    EXPECT_EQ(EHbTAPILineErr::messageOf(LINEERR_REINIT),
              "Błąd TAPI: TAPI: Nie można teraz zainicjować modemu - spróbuj później.");
    // A code with no known text falls back to its number in hex.
    EXPECT_EQ(EHbTAPILineErr::messageOf(0x80000048), "Błąd TAPI: Błąd Telephony API numer 80000048");
}

} // namespace
} // namespace zelny
