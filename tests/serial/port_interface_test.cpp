/*
 * Tests DeadlineTimer and PortInterface against a scripted port and a fake clock that only moves
 * when a test moves it. The timer checks hold across the signed and unsigned 32-bit limits, and
 * timeouts elapse one unit later than asked. Opening with zeros picks port 2 at 19200, line reads
 * end at a control character and keep a partial line, and an idle character read costs the port's
 * idle read time. In the fixture the scripted port and the interface share that one clock, and the
 * reporter sees what the port reports.
 */
#include "serial/PortInterface.h"
#include "support/FakeClock.h"
#include "support/RecordingReporter.h"
#include "support/ScriptedPort.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zelny;
using namespace zelny::testing;

namespace {

// Members are built in declaration order, so the reporter and clock exist before the port and
// interface that take them by reference; reordering these fields would hand those constructors
// unbuilt objects.
struct PortFixture : ::testing::Test {
    FakeClock clock;
    RecordingReporter reporter;
    ScriptedPort port{reporter, clock};
    PortInterface io{port, clock};
};

} // namespace

TEST(DeadlineTimer, ExpiresExactlyAtTheDeadlineAlsoAcrossWrapAround) {
    constexpr std::uint32_t signedMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::uint32_t start;
        std::uint32_t duration;
    };
    // The second case's deadline crosses the signed 32-bit maximum, the third wraps past zero
    // (0xFFFFFF00 + 2000 gives 1744 in unsigned arithmetic) and the fourth ends exactly at the
    // signed maximum.
    for (const Case c :
         {Case{1000, 100}, Case{signedMax - 50, 2000}, Case{0xFFFFFF00u, 2000}, Case{signedMax - 100, 100}}) {
        SCOPED_TRACE(c.start);
        DeadlineTimer timer;
        timer.start(c.start, c.duration);
        EXPECT_FALSE(timer.elapsed(c.start));
        // These sums are computed as std::uint32_t, so they wrap the same way the ticks do.
        EXPECT_FALSE(timer.elapsed(c.start + c.duration - 1));
        EXPECT_TRUE(timer.elapsed(c.start + c.duration));
        EXPECT_TRUE(timer.elapsed(c.start + c.duration + 5000));
    }
}

// The tick is one short of the start, which in wrapping unsigned subtraction lies far from it, and
// the timer must still answer elapsed.
TEST(DeadlineTimer, ATickBeforeTheStartCountsAsElapsed) {
    DeadlineTimer timer;
    timer.start(5000, 1000);
    EXPECT_TRUE(timer.elapsed(4999));
}

// Zero tenths still waits 100 ticks and one second waits 2000, so a tenth counts as 100 clock
// ticks and a second as 1000, plus the one extra unit.
TEST_F(PortFixture, TimeoutsLastOneUnitMoreThanAsked) {
    io.StartTimeoutTenths(0);
    clock.advance(99);
    EXPECT_FALSE(io.TimeoutElapsed());
    clock.advance(1);
    EXPECT_TRUE(io.TimeoutElapsed());

    // Starting ten ticks below the signed maximum makes the 2000-tick deadline cross it.
    clock.set(std::numeric_limits<std::int32_t>::max() - 10);
    io.StartTimeoutSeconds(1);
    clock.advance(1999);
    EXPECT_FALSE(io.TimeoutElapsed());
    clock.advance(1);
    EXPECT_TRUE(io.TimeoutElapsed());
}

TEST_F(PortFixture, OpenDefaultsToPortTwoAt19200) {
    // Zero for both the port number and the rate means the defaults; after opening, LastChar is -1
    // because nothing has been read.
    ASSERT_TRUE(io.PortOpen(0, 0));
    EXPECT_EQ(port.lastPortNumber(), 2);
    EXPECT_EQ(port.lastBaudRate(), 19200);
    EXPECT_EQ(io.LastChar(), -1);
}

TEST_F(PortFixture, ReadLineEndsAtTheFirstControlCharacter) {
    ASSERT_TRUE(io.PortOpen(1, 9600));
    port.feed("0\r");
    ASSERT_TRUE(io.PortReadLine());
    EXPECT_EQ(io.LineBuffer(), "0\r");
    // A received control character is reported as 3584 plus its code, here CR (13); the plain '0'
    // reports nothing.
    EXPECT_EQ(reporter.events, std::vector<int>{3584 + 13});

    // The next call starts afresh; a partial line waits for the rest.
    port.feed("AB");
    // A line without a terminator gives false, leaves the bytes in LineBuffer and leaves LastChar
    // at -1.
    EXPECT_FALSE(io.PortReadLine());
    EXPECT_EQ(io.LineBuffer(), "AB");
    EXPECT_EQ(io.LastChar(), -1);
    port.feed("C\x06");
    ASSERT_TRUE(io.PortReadLine());
    // ACK (0x06) ends a line just as CR does, and the line keeps the bytes gathered by the earlier
    // call.
    EXPECT_EQ(io.LineBuffer(), "ABC\x06");

    port.feed("\r");
    ASSERT_TRUE(io.PortReadLine());
    EXPECT_EQ(io.LineBuffer(), "\r");
}

TEST_F(PortFixture, ReadCharWithoutInputGivesNothingAfterTheReadTime) {
    ASSERT_TRUE(io.PortOpen(1, 19200));
    const auto before = clock.tick();
    EXPECT_FALSE(io.PortReadChar());
    EXPECT_EQ(io.LastChar(), -1);
    // With no input the scripted port still moves the shared clock by its idle read time, so a
    // caller's timeout keeps advancing.
    EXPECT_EQ(clock.tick() - before, ScriptedPort::IdleReadMs);
}

// Closing drops the partial "AB" still held in the line buffer and closes the port beneath.
TEST_F(PortFixture, CloseEmptiesTheLine) {
    ASSERT_TRUE(io.PortOpen(1, 19200));
    port.feed("AB");
    io.PortReadLine();
    io.PortClose();
    EXPECT_TRUE(io.LineBuffer().empty());
    EXPECT_FALSE(port.isOpen());
}
