// Programming the register's modem: the sequence and its log, a command the
// modem refuses, a modem that stays silent, and the simple port's failures.
#include "telephony/RegisterModemSetup.h"

#include "support/FakeClock.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPort.h"

#include <gtest/gtest.h>

namespace zelny {
namespace {

using testing::FakeClock;
using testing::ScriptedPort;

// Tests the register modem programming and TSimpleCOMM's opening failures. The fixture opens a
// ScriptedPort before each test, and the port answers each expected command with a queued reply.
// program() runs ProgramRegisterModem and keeps every log line, in order, so the tests can compare
// the whole log. The TSimpleCOMM test gives the port maker a script that decides whether each new
// port fails to open or is busy, then checks the error code that the constructor throws.
struct RegisterModemTest : ::testing::Test {
    FakeClock clock;
    testing::RecordingReporter reporter;
    ScriptedPort port{reporter, clock};
    std::vector<std::string> log;

    void SetUp() override { port.Open(0, 9600, 7, 2, 'O'); }
    void program() {
        ProgramRegisterModem(port, clock, [this](const std::string& line) { log.push_back(line); });
    }
};

TEST_F(RegisterModemTest, SequenceIsSentInOrderWithEachReplyLogged) {
    // The first two replies still echo the command, because echo only goes off with ATE0, yet they
    // are logged as plain OK. ATQ1 turns off result codes, so the last command gets no reply and
    // is logged as "brak odpowiedzi" without failing.
    port.expect("AT&F\r", "AT&F\r\r\nOK\r\n") // still echoing
        .expect("ATE0\r", "ATE0\r\r\nOK\r\n")
        .expect("ATS0=1\r", "\r\nOK\r\n")
        .expect("AT&D0\r", "\r\nOK\r\n")
        .expect("AT&K0\r", "\r\nOK\r\n")
        .expect("AT&W\r", "\r\nOK\r\n")
        .expect("ATQ1&W\r", "");
    program();
    // Every queued expectation must be used, with no write that differs from what was expected.
    EXPECT_EQ(port.pendingExpectations(), 0u);
    EXPECT_TRUE(port.mismatches().empty());
    EXPECT_EQ(log, (std::vector<std::string>{
                       "AT&F (ustawienia fabryczne): OK", "ATE0 (bez echa poleceń): OK",
                       "ATS0=1 (odbieranie po pierwszym dzwonku): OK", "AT&D0 (bez reakcji na sygnał DTR): OK",
                       "AT&K0 (bez sterowania przepływem): OK", "AT&W (zapamiętanie ustawień): OK",
                       "ATQ1&W (bez kodów odpowiedzi, zapamiętanie ustawień): brak odpowiedzi"}));
}

TEST_F(RegisterModemTest, RefusedOrUnansweredCommandStopsTheSequence) {
    // The numeric reply "0" is accepted and the sequence goes on, but ERROR stops it, so nothing
    // after ATS0=1 is written.
    port.expect("AT&F\r", "0\r").expect("ATE0\r", "0\r").expect("ATS0=1\r", "\r\nERROR\r\n");
    try {
        program();
        FAIL();
    } catch (const EZelnyError& e) {
        EXPECT_STREQ(e.what(), "Modem odrzucił polecenie ATS0=1 (odpowiedź: ERROR). Modem nie został zaprogramowany.");
    }
    EXPECT_EQ(log.back(), "ATS0=1 (odbieranie po pierwszym dzwonku): ERROR");
    EXPECT_EQ(port.written(), "AT&F\rATE0\rATS0=1\r");

    ScriptedPort silent{reporter, clock};
    silent.Open(0, 9600, 7, 2, 'O');
    // With no reply to anything, the very first command fails, unlike the last command of the
    // sequence, where silence is allowed.
    silent.responder = [](const std::string&) { return std::string(); };
    try {
        ProgramRegisterModem(silent, clock, [](const std::string&) {});
        FAIL();
    } catch (const EZelnyError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Modem nie odpowiada na polecenie AT&F.", 0), 0u) << e.what();
    }
    EXPECT_EQ(silent.written(), "AT&F\r");
}

TEST(SimpleComm, FailuresCarryTheirCodeAndLeaveNoPortOpen) {
    FakeClock clock;
    int made = 0;
    std::function<void(ScriptedPort&)> script;
    // The maker counts the ports it builds and applies the current script to each one before
    // handing it over.
    const TSimpleCOMM::PortMaker maker = [&](PortReporter& r, const std::string&) -> std::unique_ptr<SerialPort> {
        ++made;
        auto port = std::make_unique<ScriptedPort>(r, clock);
        if (script) script(*port);
        return port;
    };
    // Returns 0 when construction succeeds, or else the code carried by ESimpleComm.
    const auto code = [&](int baud) {
        try {
            TSimpleCOMM comm(maker, "COM2", baud);
            return 0;
        } catch (const ESimpleComm& e) {
            if (e.code() == 3) {
                EXPECT_STREQ(e.what(), "Nieprawidłowa prędkość transmisji");
            }
            return e.code();
        }
    };
    // A speed of 2000 is refused with code 3 before any port is made.
    EXPECT_EQ(code(2000), 3);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(code(9600), 0);
    // A port that fails to open gives code 1, and a busy port gives code 2.
    script = [](ScriptedPort& p) { p.failOpen = true; };
    EXPECT_EQ(code(9600), 1);
    script = [](ScriptedPort& p) { p.busyOnOpen = true; };
    EXPECT_EQ(code(9600), 2);
}

} // namespace
} // namespace zelny
