// The modem commands against a scripted modem and a fake clock.
#include "common/Cp1250.h"
#include "engine/EngineErrors.h"
#include "engine/EngineReporter.h"
#include "engine/Modem.h"
#include "support/FakeClock.h"
#include "support/RecordingDisplay.h"
#include "support/ScriptedPort.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zelny;
using namespace zelny::testing;

namespace {

// The default initialisation command. Every dial test expects it as the first write unless
// SetInitCommand replaces it.
const std::string kInit = "ATE0 V0 &D0 \\N5 &K3\r";

// Members are built in declaration order. Each later member takes references to earlier ones, so
// reordering them would hand unconstructed objects to constructors. Tests set stop to make the
// modem see a stop request.
struct ModemTest : ::testing::Test {
    FakeClock clock;
    RecordingDisplay display;
    EngineOutput output{&display};
    EngineReporter reporter{output, &display};
    ErrorRecord errors{output};
    ScriptedPort port{reporter, clock};
    PortInterface io{port, clock};
    std::atomic<bool> stop{false};
    Modem modem{io, errors, output, stop};

    bool shown(std::string_view line) const {
        // Only a whole display line counts as a match.
        return std::find(display.lines.begin(), display.lines.end(), line) != display.lines.end();
    }
    // Returns the first recorded write with exactly these bytes. On a miss it records a failure
    // and falls back to the first write, so the caller still gets a tick to compare.
    const ScriptedPort::Write& writeOf(std::string_view bytes) const {
        const auto& all = port.writes();
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const auto& w) { return w.bytes == bytes; });
        EXPECT_NE(found, all.end()) << "never written: " << bytes;
        return found == all.end() ? all.front() : *found;
    }
    // An online modem: the probe goes unanswered, "+++" gives OK, then ATH.
    void expectHangUpOfOnlineModem(std::string athReply = "0\r") {
        // Expectations are consumed in order. Passing an empty athReply makes the hang-up go
        // unanswered.
        port.expect("AT\r", "").expect("+++", "0\r").expect("ATH\r", std::move(athReply));
    }
    void expectClean() const {
        // Google Test evaluates the streamed message only on failure, so front() is read only when
        // the mismatch list is non-empty.
        EXPECT_TRUE(port.mismatches().empty()) << "unexpected write: " << port.mismatches().front();
        EXPECT_EQ(port.pendingExpectations(), 0u);
        EXPECT_FALSE(port.isOpen());
        // Every open must be matched by a close, including on failure paths.
        EXPECT_EQ(port.openCount(), port.closeCount());
    }
};

} // namespace

TEST(ModemReply, NumberReadFromTheReply) {
    // Digits are gathered from anywhere in the reply and other characters are skipped, so "1a2"
    // gives 102 and "x7" gives 7. A reply with no digits gives 0. 9999999999 needs the 64-bit
    // result.
    const std::pair<std::string_view, std::int64_t> cases[] = {
        {"0", 0},  {"10", 10},   {"3\n", 3},
        {"", 0},   {"1a2", 102}, {"CONNECT", 0},
        {"x7", 7}, {"12 ", 12},  {"9999999999", 9999999999},
    };
    for (const auto& [reply, code] : cases)
        EXPECT_EQ(Modem::ReplyCodeOf(reply), code) << reply;
}

TEST(ModemReply, DialRepliesThatFail) {
    // Replies 0, 1, 5, 9 and 10 carry no error. Replies 2 to 4 and 6 to 8 map to 0x3000 plus the
    // reply.
    const std::pair<std::int64_t, std::uint16_t> cases[] = {
        {0, 0},      {1, 0},      {5, 0},      {9, 0},      {10, 0},     {2, 0x3002},
        {3, 0x3003}, {4, 0x3004}, {6, 0x3006}, {7, 0x3007}, {8, 0x3008},
    };
    for (const auto& [reply, error] : cases)
        EXPECT_EQ(Modem::DialError(reply), error) << reply;
}

TEST(ModemReply, UnderscoresOfTheSwitchBecomeBlanks) {
    EXPECT_EQ(Modem::InitCommandFromSwitch("ATZ_E0_V0"), "ATZ E0 V0");
    // Every underscore becomes a blank, so doubled and trailing ones keep the length.
    EXPECT_EQ(Modem::InitCommandFromSwitch("AT__X4_"), "AT  X4 ");
    EXPECT_EQ(Modem::InitCommandFromSwitch(""), "");
}

TEST_F(ModemTest, DialConnectsOnOneAndTen) {
    for (const char* reply : {"1\r", "10\r"}) {
        SCOPED_TRACE(reply);
        // The display is reset each pass so that the line list compares only this dial.
        display = RecordingDisplay();
        port.expect(kInit, "0\r").expect("ATDT123456\r", reply);
        EXPECT_TRUE(modem.ModemDial(3, "T123456"));
        EXPECT_FALSE(errors.HasError());
        EXPECT_EQ(port.lastBaudRate(), 9600);
        EXPECT_EQ(port.lastPortNumber(), 3);
        // The shown code comes from the raw reply: "10\r" gives 10.
        const std::string code = std::to_string(Modem::ReplyCodeOf(reply));
        EXPECT_EQ(display.lines, (std::vector<std::string>{"Inicjuje modem...", "Odpowiedz modemu: 0",
                                                           "Dzwonie do 123456...",
                                                           "Odpowiedz modemu: " + code, "Polaczony"}));
        // The stored reply is the raw one without its final CR.
        EXPECT_EQ(modem.ModemReply(), std::string(reply, std::string_view(reply).size() - 1));
        expectClean();
    }
}

TEST_F(ModemTest, InitialisationAnsweredWithErrorOrNotAtAll) {
    port.expect(kInit, "4\r");
    EXPECT_FALSE(modem.ModemDial(1, "P55501"));
    // Reply 4 to the initialisation gives 12289, which is 0x3001, while a silent modem gives
    // 12288, which is 0x3000, shown as the 3000 message with reply code -1.
    EXPECT_EQ(errors.Code(), 12289);
    EXPECT_TRUE(shown("Odpowiedz modemu: 4"));
    expectClean();

    display = RecordingDisplay();
    port.expect(kInit, "");
    EXPECT_FALSE(modem.ModemDial(1, "P55501"));
    EXPECT_EQ(errors.Code(), 12288);
    EXPECT_EQ(modem.ModemReplyCode(), -1);
    EXPECT_TRUE(shown(toCp1250("-= 3000 Modem nie odpowiada =-")));
    EXPECT_FALSE(shown("Dzwonie do 55501..."));
    // Nothing but the initialisation was sent: no dial, no hang-up.
    EXPECT_EQ(port.written(), kInit + kInit);
    expectClean();
}

TEST_F(ModemTest, NoReplyWaitsItsLimit) {
    ASSERT_TRUE(io.PortOpen(1, 9600));
    port.expect("ATH\r", "");
    const std::uint32_t start = clock.tick();
    EXPECT_FALSE(modem.ModemCommand("ATH", Modem::WaitHangUp));
    // One idle read already runs past 100 ms.
    EXPECT_EQ(clock.tick() - start, ScriptedPort::IdleReadMs * 2); // the drain and one wait
    EXPECT_EQ(errors.Code(), 12288);

    // 400 ms: given up on the first idle read that ends past it.
    port.expect("ATX\r", "");
    EXPECT_FALSE(modem.ModemCommand("ATX", Modem::WaitInit));
    // Waiting is measured from the write's tick. It must reach 400 ms and stop on the first idle
    // read that ends at or past that limit.
    const std::uint32_t waited = clock.tick() - writeOf("ATX\r").tick;
    EXPECT_GE(waited, 400u);
    EXPECT_LT(waited, 400u + ScriptedPort::IdleReadMs);
}

TEST_F(ModemTest, DialFailuresRecordTheirErrorAndHangUp) {
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"2\r", 12290}, {"3\n", 12291}, {"4\r", 12292}, {"6\r", 12294}, {"7\r", 12295}, {"8\r", 12296},
    };
    for (const auto& [reply, error] : cases) {
        SCOPED_TRACE(reply);
        display = RecordingDisplay();
        port.expect(kInit, "0\r").expect("ATDP4711\r", reply);
        // After a failed dial the modem is treated as online, so the hang-up starts with the probe
        // and "+++".
        expectHangUpOfOnlineModem();
        EXPECT_FALSE(modem.ModemDial(1, "P4711"));
        EXPECT_EQ(errors.Code(), error);
        EXPECT_FALSE(shown("Polaczony"));
        EXPECT_TRUE(shown("Przelaczam w tryb komend"));
        EXPECT_EQ(display.lines.back(), "Rozlaczony");
        expectClean();
    }
}

TEST_F(ModemTest, BusyThenHangUpWithGuardTimes) {
    port.expect(kInit, "0\r").expect("ATDT123456\r", "7\r");
    expectHangUpOfOnlineModem();
    EXPECT_FALSE(modem.ModemDial(1, "T123456"));
    EXPECT_EQ(errors.Code(), 12295);
    EXPECT_TRUE(shown(toCp1250("-= 3007 Modem: linia zajęta - spróbuj później =-")));
    // The probe's silence is no error of its own.
    EXPECT_FALSE(shown(toCp1250("-= 3000 Modem nie odpowiada =-")));
    const auto probe = writeOf("AT\r").tick;
    const auto escape = writeOf("+++").tick;
    const auto hangUp = writeOf("ATH\r").tick;
    // The expected gaps are at least 200 + 1100 ms from the probe to "+++", and at least 1100 ms
    // from "+++" to ATH.
    EXPECT_GE(escape - probe, 200u + 1100u);
    EXPECT_GE(hangUp - escape, 1100u);
    expectClean();
}

TEST_F(ModemTest, UnansweredHangUpAfterBusyLeavesModemSilent) {
    port.expect(kInit, "0\r").expect("ATDT123456\r", "7\r");
    expectHangUpOfOnlineModem("");
    EXPECT_FALSE(modem.ModemDial(1, "T123456"));
    // The hang-up's own silence replaces the busy error 12295 with 12288.
    EXPECT_EQ(errors.Code(), 12288);
    expectClean();
}

TEST_F(ModemTest, PendingLinesBeforeACommand) {
    ASSERT_TRUE(io.PortOpen(1, 9600));
    // A complete stale line is dropped; a partial one leads the reply.
    port.feed("3\r12");
    EXPECT_TRUE(io.PortReadLine());
    EXPECT_FALSE(io.PortReadLine());
    EXPECT_EQ(io.LineBuffer(), "12");
    port.expect("AT\r", "0\r");
    ASSERT_TRUE(modem.ModemCommand("AT", Modem::WaitProbe));
    // The leftover "12" and the reply "0" make "120", and its code is 120.
    EXPECT_EQ(modem.ModemReply(), "120");
    EXPECT_EQ(modem.ModemReplyCode(), 120);

    port.feed("8\r");
    // The stale "8" line is dropped before ATI is written, and the empty line after "0" leaves "0"
    // as the reply.
    port.expect("ATI\r", "0\r\r");
    ASSERT_TRUE(modem.ModemCommand("ATI", Modem::WaitProbe));
    EXPECT_EQ(modem.ModemReply(), "0");
}

TEST_F(ModemTest, LongReplyKeepsTenBytes) {
    ASSERT_TRUE(io.PortOpen(1, 9600));
    port.expect("ATI\r", "123456789012345\r");
    ASSERT_TRUE(modem.ModemCommand("ATI", Modem::WaitProbe));
    // Only the first ten bytes of a longer reply are kept, so fifteen digits become 1234567890.
    EXPECT_EQ(modem.ModemReply(), "1234567890");
    EXPECT_EQ(modem.ModemReplyCode(), 1234567890);
}

TEST_F(ModemTest, StopWhileDiallingHangsUp) {
    port.expect(kInit, "0\r");
    // The responder answers by what it heard. It requests stop as soon as the dial is written and
    // answers only ATH with OK.
    port.responder = [this](const std::string& heard) {
        if (heard == "ATDT123456\r") stop = true;
        return heard == "ATH\r" ? std::string("0\r") : std::string();
    };
    EXPECT_FALSE(modem.ModemDial(1, "T123456"));
    EXPECT_EQ(errors.Code(), 65521);
    EXPECT_TRUE(shown("Rozlaczony"));
    // After stop, the full online hang-up sequence is still written: the probe, "+++" and ATH.
    EXPECT_EQ(port.written(), kInit + "ATDT123456\rAT\r+++ATH\r");
    expectClean();
}

TEST_F(ModemTest, HangUpOfOnlineAndOfIdleModem) {
    expectHangUpOfOnlineModem();
    EXPECT_TRUE(modem.ModemHangUp(2));
    EXPECT_FALSE(errors.HasError());
    // A hang-up drops DTR first and then RTS, both turned off.
    ASSERT_EQ(port.lineChanges().size(), 2u);
    EXPECT_EQ(port.lineChanges()[0].line, LineDtr);
    EXPECT_FALSE(port.lineChanges()[0].on);
    EXPECT_EQ(port.lineChanges()[1].line, LineRts);
    EXPECT_FALSE(port.lineChanges()[1].on);
    EXPECT_EQ(display.lines,
              (std::vector<std::string>{"Przelaczam w tryb komend", "Rozlaczam...", "Rozlaczony"}));
    expectClean();

    // A modem already in command mode answers the probe: no "+++".
    port.expect("AT\r", "0\r").expect("ATH\r", "0\r");
    EXPECT_TRUE(modem.ModemHangUp(2));
    // The write log spans both hang-ups, so the single "+++" belongs to the first one.
    EXPECT_EQ(std::count_if(port.writes().begin(), port.writes().end(),
                            [](const auto& w) { return w.bytes == "+++"; }),
              1);
    expectClean();
}

TEST_F(ModemTest, PortThatWillNotOpen) {
    port.failOpen = true;
    EXPECT_FALSE(modem.ModemDial(1, "T123456"));
    EXPECT_EQ(errors.Code(), 4096);
    // The error is cleared first, so the second 4096 shows that the hang-up records its own
    // failure to open the port.
    errors.ClearError();
    EXPECT_FALSE(modem.ModemHangUp(1));
    EXPECT_EQ(errors.Code(), 4096);
    EXPECT_TRUE(port.writes().empty());
}

TEST_F(ModemTest, InitialisationCommandFromTheSwitch) {
    modem.SetInitCommand(Modem::InitCommandFromSwitch("ATZ_E0_V0"));
    // The replacement command is sent with CR appended, in place of kInit.
    port.expect("ATZ E0 V0\r", "0\r").expect("ATDT99999\r", "1\r");
    EXPECT_TRUE(modem.ModemDial(1, "T99999"));
    expectClean();
}
