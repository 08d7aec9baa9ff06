// The virtual register's modem: commands, results, dialling, the escape with
// its guard times, and the data passing to the register while online.
#include "sim/HayesModem.h"

#include <gtest/gtest.h>

using namespace zelny::sim;

namespace {

constexpr std::int64_t kDialMs = 1500;

struct HayesModemTest : ::testing::Test {
    HayesModem modem{{HayesModem::Connect, kDialMs}};
    std::int64_t now = 10000;

    // What the PC gets back for `bytes` sent at the current time.
    std::string send(std::string_view bytes) { return modem.receive(bytes, now).toPc; }
    // Numeric results without echo, as the engine sets the modem up.
    void initialise() { ASSERT_EQ(send("ATE0 V0\r"), "ATE0 V0\r0\r"); }
    void connect() {
        initialise();
        EXPECT_EQ(send("ATDT123456\r"), "");
        now += kDialMs;
        ASSERT_EQ(modem.tick(now), "1\r");
        ASSERT_TRUE(modem.online());
    }
    // "+++" after a silent guard time, then the guard time again.
    std::string escape() {
        now += 1100;
        EXPECT_EQ(send("+++"), "");
        now += 1100;
        return modem.tick(now);
    }
};

} // namespace

TEST_F(HayesModemTest, PowersUpWithEchoAndWordResults) {
    EXPECT_EQ(send("AT\r"), "AT\r\r\nOK\r\n");
    EXPECT_EQ(send("AT#\r"), "AT#\r\r\nERROR\r\n");
    // The engine's own initialisation: echoed as typed, answered in the new mode.
    EXPECT_EQ(send("ATE0 V0 &D0 \\N5 &K3\r"), "ATE0 V0 &D0 \\N5 &K3\r0\r");
    EXPECT_EQ(send("AT\r"), "0\r");
    EXPECT_FALSE(modem.callUp());
}

TEST_F(HayesModemTest, CommandLineEditingAndNoise) {
    initialise();
    EXPECT_EQ(send("hello\r"), "");          // no AT: not a command
    EXPECT_EQ(send("xxat e0 v0\r"), "0\r");  // noise before AT, lower case
    EXPECT_EQ(send("ATE2\b1\r"), "0\r");     // backspace takes the 2 back
    EXPECT_EQ(send("AT\r"), "AT\r0\r");      // echo is on again
    EXPECT_EQ(send("ATE0Q1\r"), "ATE0Q1\r"); // quiet: no result at all
    EXPECT_EQ(send("ATQ0\r"), "0\r");
    EXPECT_EQ(send("AT" + std::string(300, 'X') + "\r"), "4\r");
}

TEST_F(HayesModemTest, BadCommandsGiveError) {
    initialise();
    for (const char* command : {"ATE2\r", "ATV7\r", "ATH2\r", "ATS256=1\r", "ATS12=300\r", "AT&\r", "AT!\r"})
        EXPECT_EQ(send(command), "4\r") << command;
}

TEST_F(HayesModemTest, DialResults) {
    const std::pair<int, bool> cases[] = {{1, true},  {10, true}, {5, true},  {3, false},
                                          {7, false}, {8, false}, {6, false}, {2, false}};
    for (const auto& [result, connects] : cases) {
        SCOPED_TRACE(result);
        HayesModem dialled({result, kDialMs});
        EXPECT_EQ(dialled.receive("ATE0V0\r", 0).toPc, "ATE0V0\r0\r");
        EXPECT_EQ(dialled.receive("ATDP4711\r", 100).toPc, "");
        EXPECT_EQ(dialled.tick(100 + kDialMs - 1), "");
        EXPECT_EQ(dialled.tick(100 + kDialMs), std::to_string(result) + "\r");
        EXPECT_EQ(dialled.online(), connects);
        EXPECT_EQ(dialled.callUp(), connects);
        EXPECT_EQ(dialled.tick(100 + 2 * kDialMs), "");
    }
    HayesModem busy({7, kDialMs});
    busy.receive("ATDT1\r", 0);
    EXPECT_EQ(busy.tick(kDialMs), "\r\nBUSY\r\n");
}

TEST_F(HayesModemTest, DialVariants) {
    initialise();
    EXPECT_EQ(send("ATDT123;\r"), "0\r"); // back to command mode without a call
    EXPECT_FALSE(modem.callUp());
    // Any character while dialling gives the call up.
    EXPECT_EQ(send("ATDT123\r"), "");
    now += 100;
    EXPECT_EQ(send("A"), "3\r");
    EXPECT_EQ(modem.tick(now + kDialMs), "");
    EXPECT_FALSE(modem.callUp());
    EXPECT_EQ(send("AT\r"), "0\r");
    // A result that fell due before the next bytes comes first.
    EXPECT_EQ(send("ATDT9\r"), "");
    now += kDialMs;
    const auto out = modem.receive("x", now);
    EXPECT_EQ(out.toPc, "1\r");
    EXPECT_EQ(out.toRegister, "x");

    HayesModem immediate({HayesModem::Connect, 0});
    EXPECT_EQ(immediate.receive("ATDT5\r", 0).toPc, "ATDT5\r\r\nCONNECT\r\n");
    EXPECT_TRUE(immediate.online());
}

TEST_F(HayesModemTest, OnlineDataPassesBothWays) {
    EXPECT_EQ(modem.fromRegister("\x06"), ""); // no call: the register is not heard
    connect();
    now += 10;
    const auto out = modem.receive("\x04\x04\x04"
                                   "000001\x05",
                                   now);
    EXPECT_EQ(out.toRegister, "\x04\x04\x04"
                              "000001\x05");
    EXPECT_EQ(out.toPc, "");
    EXPECT_EQ(modem.fromRegister("\x06"), "\x06");
    // Commands are data now.
    EXPECT_EQ(modem.receive("AT\r", now + 500).toRegister, "AT\r");
}

TEST_F(HayesModemTest, EscapeWithGuardTimesThenHangUp) {
    connect();
    now += 5000;
    modem.receive("AT\r", now); // the engine's probe, lost on the register
    now += 1100;
    const auto plus = modem.receive("+++", now);
    EXPECT_EQ(plus.toRegister, "+++");
    EXPECT_EQ(modem.tick(now + 999), "");
    EXPECT_TRUE(modem.online());
    now += 1000;
    EXPECT_EQ(modem.tick(now), "0\r");
    EXPECT_FALSE(modem.online());
    EXPECT_TRUE(modem.callUp());
    EXPECT_EQ(modem.fromRegister("x"), "");
    EXPECT_FALSE(modem.takeCallEnded());

    EXPECT_EQ(send("ATH\r"), "0\r");
    EXPECT_FALSE(modem.callUp());
    EXPECT_TRUE(modem.takeCallEnded());
    EXPECT_FALSE(modem.takeCallEnded());
}

TEST_F(HayesModemTest, EscapeNeedsSilenceAroundIt) {
    connect();
    // Too soon after data.
    now += 500;
    modem.receive("+++", now);
    EXPECT_EQ(modem.tick(now + 2000), "");
    // Data within the guard time after it.
    now += 2000;
    modem.receive("+++", now);
    modem.receive("x", now + 300);
    EXPECT_EQ(modem.tick(now + 2000), "");
    // Too slow between the pluses.
    now += 2000;
    modem.receive("++", now);
    modem.receive("+", now + 1200);
    EXPECT_EQ(modem.tick(now + 3000), "");
    // Four are not three.
    now += 5000;
    modem.receive("++++", now);
    EXPECT_EQ(modem.tick(now + 2000), "");
    EXPECT_TRUE(modem.online());
    EXPECT_EQ(escape(), "0\r");
}

TEST_F(HayesModemTest, GuardTimeFollowsRegister12) {
    initialise();
    EXPECT_EQ(send("ATS12=25\r"), "0\r");
    EXPECT_EQ(send("ATS12?\r"), "025\r0\r");
    EXPECT_EQ(send("ATDT1\r"), "");
    now += kDialMs;
    modem.tick(now);
    now += 500;
    modem.receive("+++", now);
    EXPECT_EQ(modem.tick(now + 500), "0\r");
}

TEST_F(HayesModemTest, BackOnlineAndReset) {
    EXPECT_EQ(send("ATO\r"), "ATO\r\r\nNO CARRIER\r\n");
    connect();
    ASSERT_EQ(escape(), "0\r");
    EXPECT_EQ(send("ATD5\r"), "4\r"); // a call is up already
    EXPECT_EQ(send("ATO\r"), "1\r");
    EXPECT_TRUE(modem.online());
    ASSERT_EQ(escape(), "0\r");
    // ATZ ends the call and restores echo and word results.
    EXPECT_EQ(send("ATZ\r"), "\r\nOK\r\n");
    EXPECT_FALSE(modem.callUp());
    EXPECT_TRUE(modem.takeCallEnded());
    EXPECT_EQ(send("AT\r"), "AT\r\r\nOK\r\n");
}

TEST(HayesModemHangUp, FarSideEndsTheCallAfterItsTime) {
    HayesModem modem{{HayesModem::Connect, 100, 5000}};
    ASSERT_EQ(modem.receive("ATE0 V0\r", 0).toPc, "ATE0 V0\r0\r");
    modem.receive("ATDT1\r", 0);
    ASSERT_EQ(modem.tick(100), "1\r");
    EXPECT_EQ(modem.tick(5099), "");
    EXPECT_TRUE(modem.online());
    EXPECT_EQ(modem.tick(5100), "3\r");
    EXPECT_FALSE(modem.online());
    EXPECT_FALSE(modem.callUp());
    EXPECT_TRUE(modem.takeCallEnded());
    EXPECT_EQ(modem.tick(9000), ""); // once
}
