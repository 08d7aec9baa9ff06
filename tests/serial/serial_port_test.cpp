// The port object's own behaviour (buffering, history events, failure lines),
// on a scripted device.
#include "support/FakeClock.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPort.h"

#include <gtest/gtest.h>

using namespace zelny;
using namespace zelny::testing;

namespace {

// SetUp runs before each test, so every test starts with port 1 open on a fresh reporter and
// clock; a failed open stops the test there.
struct SerialPortTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(port.Open(1, 19200, 7, 2, 'O')); }
    FakeClock clock;
    RecordingReporter reporter;
    ScriptedPort port{reporter, clock};
};

} // namespace

// The test fixes the exact sequence of events for five writes. For reads, only the control
// characters NAK and EOT give 3584 plus their code, and the plain 'A' gives nothing.
TEST_F(SerialPortTest, ControlCharactersAreReportedBothWays) {
    port.WriteBlock("\x05");
    port.WriteBlock("\x02"
                    "0ABC\r");
    port.WriteBlock("ABC");
    port.WriteByte(0x06);
    port.WriteByte('A');
    EXPECT_EQ(reporter.events, (std::vector<int>{2309, 2309, 2306, 2317, 2310}));

    reporter.events.clear();
    port.feed("\x15"
              "A\x04");
    EXPECT_EQ(port.ReadByte(), 0x15);
    EXPECT_EQ(port.ReadByte(), 'A');
    EXPECT_EQ(port.ReadByte(), 0x04);
    EXPECT_EQ(port.ReadByte(), ReadNothing);
    EXPECT_EQ(reporter.events, (std::vector<int>{3584 + 0x15, 3584 + 4}));
}

TEST_F(SerialPortTest, LineChangesAreReportedAlsoWithoutEffect) {
    port.SetLine(LineDtr, 0);
    port.SetLine(LineRts, 0);
    port.SetLine(LineDtr, 1);
    port.SetLine(LineRts, 1);
    port.SetLine(2, 1);
    EXPECT_EQ(reporter.events, (std::vector<int>{2881, 2882, 2913, 2914}));
    EXPECT_EQ(port.lineChanges().size(), 4u);
}

// An unknown line number such as 7 reads as false rather than failing.
TEST_F(SerialPortTest, StatusLines) {
    port.dsr = false;
    EXPECT_TRUE(port.GetLine(LineCts));
    EXPECT_FALSE(port.GetLine(LineDsr));
    EXPECT_FALSE(port.GetLine(LineRing));
    EXPECT_FALSE(port.GetLine(LineCd));
    EXPECT_FALSE(port.GetLine(7));
    port.dsr = true;
    EXPECT_TRUE(port.GetLine(LineDsr));
}

// The empty responder keeps the write from provoking a reply. The write then drops "C" still
// queued in the driver but keeps "B", already in the port's own buffer.
TEST_F(SerialPortTest, WritingABlockDiscardsPendingInputButNotTheReceiveBuffer) {
    port.feed("AB");
    EXPECT_EQ(port.ReadByte(), 'A'); // "B" now waits in the port's own buffer
    port.responder = [](const std::string&) { return std::string(); };
    port.feed("C"); // still in the driver's queue
    port.WriteBlock("x");
    EXPECT_EQ(port.ReadByte(), 'B');
    EXPECT_EQ(port.ReadByte(), ReadNothing);
}

// A failed read answers ReadFailed, reports the system's text and clears the buffer; the port
// stays open, so the next read works once the fault is gone.
TEST_F(SerialPortTest, ReadFailureEmptiesTheBufferAndAnswersFour) {
    port.failRead = true;
    EXPECT_EQ(port.ReadByte(), ReadFailed);
    EXPECT_EQ(reporter.lines, std::vector<std::string>{"Blad odczytu z portu. Input/output error"});
    port.failRead = false;
    port.feed("Z");
    EXPECT_EQ(port.ReadByte(), 'Z');
}

// Open on an open port closes it first, counted once, and drops the "B" left in the buffer.
TEST_F(SerialPortTest, OpeningAgainClosesFirstAndStartsEmpty) {
    port.feed("AB");
    EXPECT_EQ(port.ReadByte(), 'A');
    ASSERT_TRUE(port.Open(1, 19200, 7, 2, 'O'));
    EXPECT_EQ(port.closeCount(), 1);
    EXPECT_EQ(port.ReadByte(), ReadNothing);
}

// 230400, 19201 and negative rates fall outside the list and are refused, as is zero.
TEST(AcceptedBaudRates, ExactlyTheListedOnes) {
    for (int rate :
         {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000})
        EXPECT_TRUE(isAcceptedBaudRate(rate)) << rate;
    for (int rate : {0, 2000, 19201, 230400, -9600})
        EXPECT_FALSE(isAcceptedBaudRate(rate)) << rate;
}
