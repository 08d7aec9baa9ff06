// The sending and receiving links against a scripted register and a fake clock.
#include "engine/EngineErrors.h"
#include "engine/Packet.h"
#include "engine/Switches.h"
#include "engine/ClosingSession.h"
#include "engine/EngineReporter.h"
#include "engine/Link.h"
#include "support/FakeClock.h"
#include "support/RecordingDisplay.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

using namespace zelny;
using namespace zelny::testing;
using packet::framedBlock;
using packet::framePacket;
using packet::openingPacket;

namespace {

const std::string ACK(1, '\x06'), NAK(1, '\x15'), EOT(1, '\x04'), ENQ(1, '\x05'), STX(1, '\x02');

// This is a block as the register sends it: STX, then the framed sequence digit and payload.
std::string block(char seq, std::string_view payload) {
    return STX + framedBlock(seq, payload);
}

// The port, the error record and the output all share one display. io wraps the scripted port with
// the fake clock.
struct LinkTest : ::testing::Test {
    FakeClock clock;
    RecordingDisplay display;
    EngineOutput output{&display};
    EngineReporter reporter{output, &display};
    ErrorRecord errors{output};
    ScriptedPort port{reporter, clock};
    PortInterface io{port, clock};

    // Runs a link to its end (or gives up after many steps) and closes it.
    void run(Link& link, ProtocolObject& session, int maxSteps = 10000) {
        // LinkOpen returns false when the port cannot be opened. In that case no step runs, and
        // only the LinkFinished assertion and LinkClose follow.
        session.Setup(1, SwitchSet{});
        if (link.LinkOpen(1, &session, 19200))
            for (int i = 0; i < maxSteps && !link.LinkFinished(); ++i)
                link.LinkStep();
        ASSERT_TRUE(link.LinkFinished());
        link.LinkClose();
        // gtest builds the streamed message only when the check fails, so front() is reached only
        // when there is a mismatch.
        EXPECT_TRUE(port.mismatches().empty()) << "unexpected write: " << port.mismatches().front();
    }
    std::vector<std::string> writtenBytes() const {
        std::vector<std::string> all;
        for (const auto& w : port.writes())
            all.push_back(w.bytes);
        return all;
    }
};

// Time from a packet to the moment its 2-second timer is seen to run out:
// the link finds out on the first idle read that ends past the deadline.
constexpr std::uint32_t expiryAfter(std::uint32_t timerMs) {
    // Rounds the timer up to a whole number of idle reads. With 30 ms reads, for example, 2000 ms
    // becomes 67 × 30 = 2010 ms, while a timer that is already a multiple stays unchanged.
    return (timerMs + ScriptedPort::IdleReadMs - 1) / ScriptedPort::IdleReadMs * ScriptedPort::IdleReadMs;
}

} // namespace

TEST_F(LinkTest, SendingSessionHandshakesSendsEveryPacketAndEndsWithEot) {
    // The session hands the link these payloads in order. Each expect pairs a write the link must
    // make with the register's reply to it.
    ScriptedSession session(errors, output, {"/10-00/", "H", "D"});
    port.expect(openingPacket(1), ACK)
        .expect(framePacket('0', "/10-00/"), ACK)
        .expect(framePacket('1', "H"), ACK)
        .expect(framePacket('2', "D"), ACK);
    SendingLink link(io, errors, output);
    const auto start = clock.tick();
    run(link, session);

    EXPECT_EQ(link.State(), Link::Finished);
    EXPECT_FALSE(errors.HasError());
    EXPECT_TRUE(session.Ended());
    EXPECT_FALSE(session.Broken());
    // The opening packet for address 1 is three EOTs, "000001" and ENQ. The packets carry digits
    // 0, 1 and 2, and two EOTs end the session.
    EXPECT_EQ(port.written(), "\x04\x04\x04"
                              "000001\x05" +
                                  framePacket('0', "/10-00/") + framePacket('1', "H") +
                                  framePacket('2', "D") + EOT + EOT);
    // RTS and DTR down, DTR up after 200 ms, RTS up once DSR is seen; the
    // opening packet after the wake-up delay; at the end RTS, 100 ms, DTR.
    const auto& lines = port.lineChanges();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].line, LineRts);
    EXPECT_FALSE(lines[0].on);
    EXPECT_EQ(lines[1].line, LineDtr);
    EXPECT_FALSE(lines[1].on);
    // DTR comes back 200 ms after the link started. The opening packet follows 300 ms after RTS.
    EXPECT_EQ(lines[2].tick - start, 200u);
    EXPECT_TRUE(lines[2].on);
    EXPECT_EQ(lines[3].line, LineRts);
    EXPECT_TRUE(lines[3].on);
    EXPECT_EQ(port.writes().front().tick - lines[3].tick, 300u);
    EXPECT_EQ(lines[5].tick - lines[4].tick, 100u);
    // The closing EOT 200 ms after the last one, RTS 150 ms later, then a 1 s rest.
    const auto& w = port.writes();
    EXPECT_EQ(w[w.size() - 1].tick - w[w.size() - 2].tick, 200u);
    EXPECT_EQ(lines[4].tick - w.back().tick, 150u);
    EXPECT_EQ(clock.tick() - lines[5].tick, 1000u);
    EXPECT_EQ(port.closeCount(), 1);
    // History: DTR/RTS changes and the control characters sent and received.
    EXPECT_EQ(std::vector<int>(display.history.begin(), display.history.begin() + 6),
              (std::vector<int>{2882, 2881, 2913, 2914, 2304 + 4, 2304 + 5}));
    EXPECT_EQ(display.history[6], 3584 + 6);
}

TEST_F(LinkTest, SilentRegisterGetsThreeOpeningPacketsThen4098) {
    // Both link kinds are run with a fresh silent port and a fresh record, and they must behave
    // the same until they give up.
    for (auto* linkKind : {"sending", "receiving"}) {
        SCOPED_TRACE(linkKind);
        ScriptedPort silent(reporter, clock);
        PortInterface line(silent, clock);
        ErrorRecord record(output);
        silent.responder = [](const std::string&) { return std::string(); };
        ScriptedSession session(errors, output, {"/20-00/01/"});
        std::unique_ptr<Link> link;
        if (std::string(linkKind) == "sending")
            link = std::make_unique<SendingLink>(line, record, output);
        else
            link = std::make_unique<ReceivingLink>(line, record, output);
        session.Setup(2, SwitchSet{});
        // Setup(2) makes the opening packet carry 2, while LinkOpen is given 1.
        ASSERT_TRUE(link->LinkOpen(1, &session, 19200));
        for (int i = 0; i < 1000 && !link->LinkFinished(); ++i)
            link->LinkStep();
        const auto failedAt = clock.tick();
        const auto w = silent.writes();
        link->LinkClose();

        ASSERT_EQ(w.size(), 3u);
        for (const auto& each : w)
            EXPECT_EQ(each.bytes, openingPacket(2));
        // Each repeat follows the 2-second expiry. The second opening comes 300 ms after the
        // expiry and the third 800 ms after it. After the third expiry the link records 4098, with
        // no closing allowed.
        EXPECT_EQ(w[1].tick - w[0].tick, expiryAfter(2000) + 300);
        EXPECT_EQ(w[2].tick - w[1].tick, expiryAfter(2000) + 800);
        EXPECT_EQ(failedAt - w[2].tick, expiryAfter(2000));
        EXPECT_EQ(record.Code(), engine_error::kNoAnswer);
        EXPECT_FALSE(record.ClosingAllowed());
        EXPECT_TRUE(link->LinkFailed());
        EXPECT_TRUE(session.Broken());
    }
}

TEST_F(LinkTest, WrongAnswersToTheOpeningAreCountedBySendingLinkOnly) {
    ScriptedSession session(errors, output, {"/10-00/"});
    // Three replies that are neither ACK nor EOT use up the three openings.
    port.expect(openingPacket(1), "X").expect(openingPacket(1), "?").expect(openingPacket(1), "Z");
    SendingLink link(io, errors, output);
    run(link, session);
    EXPECT_EQ(errors.Code(), engine_error::kTransmission);
    EXPECT_EQ(link.UnexpectedAnswers(), 3);
    // The sending link shows its count as the last line.
    EXPECT_EQ(display.lines.back(), "3");

    ScriptedPort other(reporter, clock);
    PortInterface line(other, clock);
    other.expect(openingPacket(1), "X").expect(openingPacket(1), "?").expect(openingPacket(1), "Z");
    ScriptedSession reading(errors, output, {"/20-00/01/"});
    reading.Setup(1, SwitchSet{});
    ReceivingLink receiving(line, errors, output);
    ASSERT_TRUE(receiving.LinkOpen(1, &reading, 19200));
    // The receiving link also ends with kTransmission, but counts no unexpected answers.
    while (!receiving.LinkFinished())
        receiving.LinkStep();
    EXPECT_EQ(errors.Code(), engine_error::kTransmission);
    EXPECT_EQ(receiving.UnexpectedAnswers(), 0);
}

TEST_F(LinkTest, NoDsrWithinTwoSecondsIs4097AndNothingIsSent) {
    // Without DSR the handshake waits about 2 s, then records kNoLink before any byte is written.
    port.dsr = false;
    ScriptedSession session(errors, output, {"/10-00/"});
    SendingLink link(io, errors, output);
    session.Setup(1, SwitchSet{});
    ASSERT_TRUE(link.LinkOpen(1, &session, 19200));
    const auto handshake = clock.tick();
    while (!link.LinkFinished())
        link.LinkStep();
    EXPECT_GE(clock.tick() - handshake, 2000u);
    EXPECT_LT(clock.tick() - handshake, 2100u);
    EXPECT_EQ(errors.Code(), engine_error::kNoLink);
    EXPECT_FALSE(errors.ClosingAllowed());
    EXPECT_TRUE(port.writes().empty());
}

TEST_F(LinkTest, PortThatCannotBeOpenedIs4096) {
    // A port that fails to open is recorded as kPortOpen. LinkClose then neither waits nor closes
    // anything.
    port.failOpen = true;
    ScriptedSession session(errors, output, {"/10-00/"});
    ReceivingLink link(io, errors, output);
    EXPECT_FALSE(link.LinkOpen(1, &session, 19200));
    EXPECT_EQ(errors.Code(), engine_error::kPortOpen);
    EXPECT_FALSE(errors.ClosingAllowed());
    const auto before = clock.tick();
    link.LinkClose();
    EXPECT_EQ(clock.tick(), before); // nothing was opened, nothing to wait for
    EXPECT_EQ(port.closeCount(), 0);
}

TEST_F(LinkTest, RefusalWithEotIs8192WithTheClosingSessionAllowed) {
    ScriptedSession session(errors, output, {"/10-00/", "H"});
    // EOT in reply to the first data packet is the register's refusal: kRegisterError, with a
    // closing session still allowed.
    port.expect(openingPacket(1), ACK).expect(framePacket('0', "/10-00/"), EOT);
    SendingLink link(io, errors, output);
    run(link, session);
    EXPECT_EQ(errors.Code(), engine_error::kRegisterError);
    EXPECT_TRUE(errors.ClosingAllowed());
    EXPECT_TRUE(session.Broken());
}

TEST_F(LinkTest, APacketAnsweredWronglyIsRepeatedUnchanged) {
    ScriptedSession session(errors, output, {"/10-00/", "H"});
    // After a NAK the same packet, with the same digit, is sent again, and the NAK counts as one
    // unexpected answer.
    port.expect(openingPacket(1), ACK)
        .expect(framePacket('0', "/10-00/"), NAK)
        .expect(framePacket('0', "/10-00/"), ACK)
        .expect(framePacket('1', "H"), ACK);
    SendingLink link(io, errors, output);
    run(link, session);
    EXPECT_EQ(link.State(), Link::Finished);
    EXPECT_FALSE(errors.HasError());
    EXPECT_EQ(link.UnexpectedAnswers(), 1);
    const auto& w = port.writes();
    // 300 ms is the delay before resending when the wrong answer arrives at once.
    EXPECT_EQ(w[2].tick - w[1].tick, 300u); // the wrong answer came at once
}

TEST_F(LinkTest, UnansweredPacketIsSentThreeTimesThen8960) {
    ScriptedSession session(errors, output, {"/10-00/", "H"});
    port.expect(openingPacket(1), ACK);
    // After the scripted ACK to the opening, every later write gets no reply.
    port.responder = [](const std::string&) { return std::string(); };
    ReceivingLink link(io, errors, output);
    run(link, session);
    EXPECT_EQ(errors.Code(), engine_error::kTransmission);
    EXPECT_FALSE(errors.ClosingAllowed());
    const auto& w = port.writes();
    // The opening plus three copies of the first packet. Data packets wait 5 s, against 2 s for
    // the opening, then resend after 300 and 800 ms, and finally record kTransmission with no
    // closing allowed.
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[2].bytes, w[1].bytes);
    EXPECT_EQ(w[3].bytes, w[1].bytes);
    EXPECT_EQ(w[2].tick - w[1].tick, expiryAfter(5000) + 300);
    EXPECT_EQ(w[3].tick - w[2].tick, expiryAfter(5000) + 800);
}

TEST_F(LinkTest, SequenceDigitAfterNineIsZero) {
    std::vector<std::string> payloads;
    for (int i = 0; i < 12; ++i)
        payloads.push_back("P" + std::to_string(i));
    ScriptedSession session(errors, output, payloads);
    // Every write is acknowledged, so all twelve packets go out.
    port.responder = [](const std::string&) { return ACK; };
    SendingLink link(io, errors, output);
    run(link, session);
    ASSERT_EQ(link.State(), Link::Finished);
    std::string digits;
    for (const auto& w : port.writes())
        if (w.bytes.size() > 2 && w.bytes[0] == '\x02') digits += w.bytes[1];
    EXPECT_EQ(digits, "012345678901");
}

namespace {

// The register's side of a read: ACKs the PC's packets, answers the EOT that
// hands it the line with ENQ.
void expectReadOpening(ScriptedPort& port, std::string_view command) {
    // The EOT and ENQ exchange is scripted by each test after this call.
    port.expect(openingPacket(1), ACK).expect(framePacket('0', command), ACK);
}

} // namespace

TEST_F(LinkTest, ReadSessionTakesEveryBlockUntilEot) {
    ScriptedSession session(errors, output, {"/20-00/01/"});
    expectReadOpening(port, "/20-00/01/");
    // After the command the PC sends EOT, and the register answers ENQ. Every ACK from the PC then
    // brings the next block, until the register's EOT.
    port.expect(EOT, ENQ).expect(ACK, block('0', "HEAD")).expect(ACK, block('1', "DATA1")).expect(ACK, EOT);
    ReceivingLink link(io, errors, output);
    run(link, session);
    EXPECT_EQ(link.State(), Link::Finished);
    EXPECT_FALSE(errors.HasError());
    // taken holds the payloads without STX, digit or framing.
    EXPECT_EQ(session.taken, (std::vector<std::string>{"HEAD", "DATA1"}));
    EXPECT_TRUE(session.Ended());
    EXPECT_FALSE(session.Broken());
    // EOT 100 ms after the last ACK, our ACK 100 ms after the register's ENQ.
    const auto& w = port.writes();
    EXPECT_EQ(w[2].bytes, EOT);
    EXPECT_EQ(w[2].tick - w[1].tick, 100u);
    EXPECT_EQ(w[3].bytes, ACK);
    EXPECT_EQ(w[3].tick - w[2].tick, 100u);
    EXPECT_EQ(port.pendingExpectations(), 0u);
}

TEST_F(LinkTest, DamagedBlockIsNakedAndTakenWhenRepeatedWithTheSameDigit) {
    ScriptedSession session(errors, output, {"/20-00/01/"});
    expectReadOpening(port, "/20-00/01/");
    std::string damaged = block('0', "HEAD");
    // Index 3 falls inside the payload, since index 0 is STX and index 1 the digit. The block is
    // NAKed, and so is the undamaged repeat with the wrong digit. Only the repeat with digit '0'
    // is taken, so four blocks are offered and two taken.
    damaged[3] = 'X';
    port.expect(EOT, ENQ)
        .expect(ACK, damaged)
        .expect(NAK, block('1', "HEAD")) // a wrong digit is no better
        .expect(NAK, block('0', "HEAD"))
        .expect(ACK, block('1', "D"))
        .expect(ACK, EOT);
    ReceivingLink link(io, errors, output);
    run(link, session);
    EXPECT_EQ(link.State(), Link::Finished);
    EXPECT_EQ(session.offered.size(), 4u);
    EXPECT_EQ(session.taken, (std::vector<std::string>{"HEAD", "D"}));
    EXPECT_FALSE(errors.HasError());
}

TEST_F(LinkTest, RefusedBlockOfABrokenSessionEndsWithEot) {
    ScriptedSession session(errors, output, {"/20-00/01/"});
    // A refused block breaks the session. Block digit '5' is not the expected '0'.
    session.breakOnRefusal = true;
    expectReadOpening(port, "/20-00/01/");
    port.expect(EOT, ENQ).expect(ACK, block('5', "HEAD"));
    ReceivingLink link(io, errors, output);
    run(link, session);
    EXPECT_TRUE(link.LinkFailed());
    // The fifth write, following the opening, the command, the EOT and the ACK to ENQ, is the
    // link's EOT.
    EXPECT_EQ(port.writes()[4].bytes, EOT);
}

TEST_F(LinkTest, EnqIsAnsweredOnlyBeforeTheFirstBlock) {
    ScriptedSession session(errors, output, {"/20-00/01/"});
    expectReadOpening(port, "/20-00/01/");
    port.expect(EOT, ENQ)
        .expect(ACK, ENQ) // asked again: answered again
        .expect(ACK, block('0', "HEAD"))
        .expect(ACK, ENQ + block('1', "D")) // after a block: not answered
        .expect(ACK, EOT);
    ReceivingLink link(io, errors, output);
    run(link, session);
    EXPECT_EQ(link.State(), Link::Finished);
    EXPECT_EQ(session.taken, (std::vector<std::string>{"HEAD", "D"}));
    // Four ACKs: two for the ENQs and one for each block. The register's closing EOT is not
    // acknowledged.
    EXPECT_EQ(writtenBytes(), (std::vector<std::string>{openingPacket(1), framePacket('0', "/20-00/01/"), EOT,
                                                        ACK, ACK, ACK, ACK}));
}

TEST_F(LinkTest, RegisterSilentAfterItsEnqOrInTheMiddleOfABlockIs8960) {
    struct Case {
        const char* name;
        std::string lastReply; // what the register says to our ACK after its ENQ
    };
    // The register goes silent either before sending a block or partway through one. Either way
    // the link waits 8 s from its last ACK, noticing within one idle read, then records
    // kTransmission.
    for (const Case& c : {Case{"no block", ""}, Case{"half a block", STX + "0HEA"}}) {
        SCOPED_TRACE(c.name);
        ScriptedPort line(reporter, clock);
        PortInterface pio(line, clock);
        ErrorRecord record(output);
        line.expect(openingPacket(1), ACK)
            .expect(framePacket('0', "/20-00/01/"), ACK)
            .expect(EOT, ENQ)
            .expect(ACK, c.lastReply);
        line.responder = [](const std::string&) { return std::string(); };
        ScriptedSession session(errors, output, {"/20-00/01/"});
        session.Setup(1, SwitchSet{});
        ReceivingLink link(pio, record, output);
        ASSERT_TRUE(link.LinkOpen(1, &session, 19200));
        while (!link.LinkFinished())
            link.LinkStep();
        const auto lastAck = line.writes().back().tick;
        EXPECT_GE(clock.tick() - lastAck, 8000u);
        EXPECT_LT(clock.tick() - lastAck, 8000u + ScriptedPort::IdleReadMs);
        EXPECT_EQ(record.Code(), engine_error::kTransmission);
        EXPECT_FALSE(record.ClosingAllowed());
    }
}

TEST_F(LinkTest, NoEnqAfterOurEotRepeatsTheEot) {
    ScriptedSession session(errors, output, {"/20-00/01/"});
    expectReadOpening(port, "/20-00/01/");
    // Each EOT goes unanswered. It is repeated twice after 3-second expiries, 300 ms and then 800
    // ms later, before kTransmission is recorded.
    port.expect(EOT, "").expect(EOT, "").expect(EOT, "");
    ReceivingLink link(io, errors, output);
    run(link, session);
    EXPECT_EQ(errors.Code(), engine_error::kTransmission);
    const auto& w = port.writes();
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[3].tick - w[2].tick, expiryAfter(3000) + 300);
    EXPECT_EQ(w[4].tick - w[3].tick, expiryAfter(3000) + 800);
}

TEST_F(LinkTest, EotInsteadOfABlockIs8192AndTheClosingStatusBecomesTheResult) {
    ScriptedSession session(errors, output, {"/20-00/01/"});
    expectReadOpening(port, "/20-00/01/");
    // EOT in place of the first block is a refusal. It leaves kRegisterError and allows a closing
    // session.
    port.expect(EOT, ENQ).expect(ACK, EOT);
    ReceivingLink link(io, errors, output);
    run(link, session);
    EXPECT_TRUE(link.LinkFailed());
    EXPECT_EQ(errors.Code(), engine_error::kRegisterError);
    ASSERT_TRUE(errors.ClosingAllowed());

    ClosingSession closing(errors, output);
    expectReadOpening(port, "/99-00/");
    // The status is the first four hex digits of the block, so "01100000" gives 0x0110. That
    // status replaces the refusal in the record, and no further closing is allowed.
    port.expect(EOT, ENQ).expect(ACK, block('0', "01100000")).expect(ACK, EOT);
    ReceivingLink closingLink(io, errors, output);
    run(closingLink, closing);
    EXPECT_EQ(closingLink.State(), Link::Finished);
    EXPECT_EQ(closing.Status(), 0x0110);
    EXPECT_EQ(errors.Code(), 0x0110);
    EXPECT_FALSE(errors.ClosingAllowed());
}

TEST_F(LinkTest, ClosingStatusZeroForgetsFailedAttemptsButNotARefusal) {
    namespace e = engine_error;
    struct Case {
        std::uint16_t transfer; // what the transfer left
        std::uint16_t before;   // what is recorded when this attempt starts
        std::uint16_t after;
    };
    // Status zero clears the record unless the transfer itself left kRegisterError. In that case
    // the refusal stays, even when a failed earlier attempt left kTransmission.
    for (const Case& c : {Case{0, 0, 0}, Case{0, e::kTransmission, 0},
                          Case{e::kRegisterError, e::kRegisterError, e::kRegisterError},
                          Case{e::kRegisterError, e::kTransmission, e::kRegisterError}}) {
        SCOPED_TRACE(c.before);
        ScriptedPort line(reporter, clock);
        PortInterface pio(line, clock);
        ErrorRecord record(output);
        if (c.before) record.SetError(c.before, false);
        // Setup(7) makes the opening packet carry 7.
        line.expect(openingPacket(7), ACK)
            .expect(framePacket('0', "/99-00/"), ACK)
            .expect(EOT, ENQ)
            .expect(ACK, block('0', "00000000"))
            .expect(ACK, EOT);
        ClosingSession closing(record, output, c.transfer);
        closing.Setup(7, SwitchSet{});
        ReceivingLink link(pio, record, output);
        ASSERT_TRUE(link.LinkOpen(1, &closing, 19200));
        while (!link.LinkFinished())
            link.LinkStep();
        EXPECT_EQ(link.State(), Link::Finished);
        EXPECT_EQ(record.Code(), c.after);
    }
}

TEST_F(LinkTest, ClosingSessionAsksAgainForAStatusItCannotRead) {
    ClosingSession closing(errors, output);
    expectReadOpening(port, "/99-00/");
    // "01" is too short and "0X100000" is not hexadecimal, so both are NAKed. Only "02070000" is
    // read, giving 0x0207.
    port.expect(EOT, ENQ)
        .expect(ACK, block('0', "01"))       // too short
        .expect(NAK, block('0', "0X100000")) // not hexadecimal
        .expect(NAK, block('0', "02070000"))
        .expect(ACK, EOT);
    ReceivingLink link(io, errors, output);
    run(link, closing);
    EXPECT_EQ(errors.Code(), 0x0207);
}

TEST_F(LinkTest, EotAfterTheReadCommandIs8192) {
    ScriptedSession session(errors, output, {"/20-00/01/"});
    // EOT in reply to the read command is also a refusal: kRegisterError, with a closing session
    // allowed.
    port.expect(openingPacket(1), ACK).expect(framePacket('0', "/20-00/01/"), EOT);
    ReceivingLink link(io, errors, output);
    run(link, session);
    EXPECT_EQ(errors.Code(), engine_error::kRegisterError);
    EXPECT_TRUE(errors.ClosingAllowed());
}
