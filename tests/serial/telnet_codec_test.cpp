// The Telnet / COM port control codec on byte strings.
#include "serial/TelnetCodec.h"
#include "support/ByteString.h"

#include <gtest/gtest.h>

using namespace zelny;
using namespace zelny::telnet;
using zelny::testing::bytes;

namespace {

struct Fed {
    std::string data, replies;
};

Fed feed(Decoder& d, const std::string& in) {
    Fed f;
    d.feed(in, f.data, f.replies);
    return f;
}

} // namespace

TEST(TelnetCodec, DataIsEscapedOnTheWayOut) {
    EXPECT_EQ(escapeData(bytes({2, 255, 'A', '\r'})), bytes({2, 255, 255, 'A', '\r'}));
    EXPECT_EQ(escapeData("A\rB", false), bytes({'A', '\r', 0, 'B'})); // not binary: CR NUL
}

TEST(TelnetCodec, CommandsForTheFarPort) {
    EXPECT_EQ(openingNegotiation(),
              bytes({255, 251, 44, 255, 251, 0, 255, 253, 0, 255, 251, 3, 255, 253, 3}));
    EXPECT_EQ(setBaudRate(19200), bytes({255, 250, 44, 1, 0, 0, 0x4B, 0x00, 255, 240}));
    EXPECT_EQ(setControl(kControlDtrOn), bytes({255, 250, 44, 5, 8, 255, 240}));
    // A value byte of 255 is doubled inside the subnegotiation too.
    EXPECT_EQ(comPortCommand(kSetModemStateMask, "\xff"), bytes({255, 250, 44, 11, 255, 255, 255, 240}));
}

TEST(TelnetCodec, DataIsUnescapedAcrossReads) {
    Decoder d;
    Fed a = feed(d, bytes({6, 255}));
    Fed b =
        feed(d, bytes({255, 'A', 255, 241, 'B'})); // IAC IAC split over two reads; IAC NOP carries nothing
    EXPECT_EQ(a.data + b.data, bytes({6, 255, 'A', 'B'}));
    EXPECT_EQ(a.replies + b.replies, "");
}

TEST(TelnetCodec, NegotiationIsAnsweredOnceAndEchoIsRefused) {
    Decoder d;
    // What a server says on connecting: it will and wants go-ahead suppression,
    // offers echo, wants binary both ways and COM port control.
    const Fed f = feed(d, bytes({255, 251, 3,   255, 253, 3,   255, 251, 1,   255, 253,
                                 0,   255, 251, 0,   255, 253, 44,  255, 253, 24}));
    EXPECT_EQ(f.replies, bytes({255, 254, 1, 255, 252, 24})); // DONT ECHO, WONT TERMINAL-TYPE
    EXPECT_EQ(f.data, "");
    EXPECT_EQ(d.comPortAccepted(), true);
    EXPECT_TRUE(d.sendsBinary());
    EXPECT_TRUE(d.receivesBinary());
}

TEST(TelnetCodec, ServerThatRefusesComPortControlOrBinary) {
    Decoder d;
    EXPECT_FALSE(d.comPortAccepted().has_value());
    const Fed f = feed(d, bytes({255, 254, 44, 255, 252, 0, 'A', '\r', 0, 'B'}));
    EXPECT_EQ(d.comPortAccepted(), false);
    EXPECT_EQ(f.replies, bytes({255, 252, 44, 255, 254, 0})); // WONT COM-PORT, DONT BINARY
    EXPECT_FALSE(d.receivesBinary());
    EXPECT_EQ(f.data, "A\rB"); // the NUL of a non-binary CR is not data
}

TEST(TelnetCodec, ComPortAnswersAndNotices) {
    Decoder d;
    const Fed f =
        feed(d, bytes({255, 250, 44,  101, 0,  0,   0x4B, 0,   255, 240, 'x', 255, 250, 44, 105, 1,
                       255, 240, 255, 250, 44, 107, 0x30, 255, 240, 255, 250, 44,  105, 8,  255, 240}));
    EXPECT_EQ(f.data, "x");
    EXPECT_EQ(d.baudAnswer(), 19200u);
    EXPECT_EQ(d.controlAnswer(), kControlDtrOn);
    EXPECT_EQ(d.controlAnswers(), 2);
    EXPECT_EQ(d.modemState(), kModemDsr | kModemCts);
    // A modem state of 255 arrives doubled; a subnegotiation of another option is ignored.
    feed(d, bytes({255, 250, 44, 107, 255, 255, 255, 240, 255, 250, 24, 0, 255, 240}));
    EXPECT_EQ(d.modemState(), 255);
}
