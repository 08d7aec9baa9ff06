/*
 * The tests play the PC's side against the simulated register's link layer: they feed it byte
 * strings at chosen times and check each answer, from opening packets and framed packets with
 * sequence digits to EOT, ENQ, ACK and NAK. The fixture rebuilds the RegisterLink over one
 * RegisterMemory on every link() call. A test can therefore restart the link with other faults
 * while the tables it filled are kept. The sequence member holds the PC's next packet digit and
 * moves on only when a packet is acknowledged. Send sessions store their records only when the
 * PC's EOT ends them cleanly. Refusals are read back later as the status text of a closing
 * session.
 */
#include "SimClient.h"
#include "sim/RegisterLink.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelny::sim {
namespace {

using namespace zelny::packet;
using namespace zelny::sim::testing;

// Single-character answers kept as strings, so link replies compare directly.
const std::string kAckText(1, kAck), kNakText(1, kNak), kEotText(1, kEot), kEnqText(1, kEnq);
// The group-size string a table 01 header with fields A, B, D and E must carry; a header with
// other sizes is refused, as the refusal cases show.
const std::string kGroupSizesABDE{1, 3, 0, 4, 16};

class RegisterLinkTest : public ::testing::Test {
protected:
    // Model 275 unless a derived fixture names another, as RegisterWithoutDepositsTest does with
    // 235A.
    explicit RegisterLinkTest(const char* model = "275") : memory(*registerModel(model, true)) {}

    // emplace destroys any earlier link and builds a new one over the same memory. Records stored
    // before survive, while session state and faults start afresh. Every line the link reports is
    // appended to log.
    RegisterLink& link(Faults faults = {}) {
        link_.emplace(memory, 1, faults, [this](const std::string& line) { log.push_back(line); });
        return *link_;
    }
    // Every byte string reaches the link at the fixture's own clock value now, which tests move by
    // hand.
    std::string send(std::string_view bytes) { return link_->receive(bytes, now); }
    std::string open() { return send(openingPacket(1)); }
    // Only an ACK moves the digit on. After a NAK or a refusal, the next call reuses the same
    // digit.
    std::string packet(std::string_view payload) {
        const std::string answer = send(framePacket(sequence, payload));
        if (answer == kAckText) sequence = nextSequence(sequence);
        return answer;
    }
    // Runs a whole send session of the given header and data packets; the
    // answers of every packet, the command's included.
    std::vector<std::string> sendSession(const std::vector<std::string>& payloads) {
        std::vector<std::string> answers{open()};
        // Packet numbering starts again at '0' in each session.
        sequence = '0';
        answers.push_back(packet("/10-00/"));
        for (const std::string& payload : payloads)
            answers.push_back(packet(payload));
        answers.push_back(send(kEotText));
        return answers;
    }
    // Runs a read or closing session to its end; the payloads of the blocks received.
    std::vector<std::string> readSession(const std::string& command) {
        EXPECT_EQ(open(), kAckText);
        sequence = '0';
        EXPECT_EQ(packet(command), kAckText);
        EXPECT_EQ(send(kEotText), kEnqText);
        std::vector<std::string> blocks;
        char expected = '0';
        std::string answer = send(kAckText);
        // Block digits are expected from '0' on. A block that fails checkBlock stops the loop, and
        // the final EOT expectation then fails as well.
        while (answer.size() > 1 && answer[0] == kStx) {
            const auto payload = checkBlock(std::string_view(answer).substr(1), expected);
            EXPECT_TRUE(payload) << answer;
            if (!payload) break;
            blocks.push_back(*payload);
            expected = nextSequence(expected);
            answer = send(kAckText);
        }
        EXPECT_EQ(answer, kEotText);
        return blocks;
    }
    // A /99-00/ session returns exactly one block, the pending status text; any other count gives
    // an empty string, which every status comparison rejects.
    std::string closingStatus() {
        const std::vector<std::string> blocks = readSession("/99-00/");
        return blocks.size() == 1 ? blocks[0] : "";
    }

    RegisterMemory memory;
    // Optional so that link() can destroy and rebuild the link in place.
    std::optional<RegisterLink> link_;
    std::vector<std::string> log;
    // Fake time in milliseconds, passed to receive and tick.
    std::int64_t now = 0;
    char sequence = '0';
};

TEST_F(RegisterLinkTest, AnswersOnlyTheOpeningPacketForItsNumber) {
    link();
    // The opening packet for register 2 gets no answer at all, not even a NAK.
    EXPECT_EQ(send(openingPacket(2)), "");
    EXPECT_EQ(send("\x04\x04\x04"
                   "00001\x05"),
              ""); // five digits are no opening packet
    EXPECT_EQ(send(openingPacket(1)), kAckText);
}

TEST_F(RegisterLinkTest, SendSessionStoresGroupsWhenThePcEndsIt) {
    link();
    const std::string records =
        groupRecord(1, 0x01, 0, 0x04, 150, "Pieczywo") + groupRecord(2, 0x40, 8, 0x01, 99999999, "Kaucja");
    const auto answers = sendSession({header(0x01, kGroupSizesABDE), dataPacket(records, 2, true)});
    // The final empty answer means the register stays silent to the PC's EOT.
    EXPECT_EQ(answers, (std::vector<std::string>{kAckText, kAckText, kAckText, kAckText, ""}));
    const RecordMap& groups = memory.records(0x01);
    ASSERT_EQ(groups.size(), 2u);
    const TableLayout& layout = *TableLayout::find(0x01);
    // Each stored record has the layout's full size. The first 24 bytes are as sent, and the
    // remaining 20 bytes start at zero.
    ASSERT_EQ(groups.at(1).size(), static_cast<std::size_t>(layout.recordSize()));
    EXPECT_EQ(groups.at(1).substr(0, 24), groupRecord(1, 0x01, 0, 0x04, 150, "Pieczywo"));
    EXPECT_EQ(groups.at(2).substr(0, 24), groupRecord(2, 0x40, 8, 0x01, 99999999, "Kaucja"));
    EXPECT_EQ(groups.at(2).substr(24), std::string(20, '\0')); // new records start with zero counters
    // takeModified reports a change once and then clears the flag.
    EXPECT_TRUE(link_->takeModified());
    EXPECT_FALSE(link_->takeModified());
    EXPECT_EQ(closingStatus(), "00000000");
}

TEST_F(RegisterLinkTest, BadPacketsAreAnsweredWithNakAndTheRepetitionIsTaken) {
    link();
    open();
    std::string command = framePacket('0', "/10-00/");
    std::string corrupt = command;
    // Changing one byte of the frame makes the register answer NAK.
    corrupt[3] = 'X';
    EXPECT_EQ(send(corrupt), kNakText);
    EXPECT_EQ(send(framePacket('1', "/10-00/")), kNakText); // sequence digit out of turn
    EXPECT_EQ(send(command), kAckText);
    EXPECT_EQ(send(command), kAckText); // our ACK went astray: the PC repeats, taken once
    // After the command was taken with digit 0, the header must carry digit 1.
    const std::string head = framePacket('1', header(0x11, std::string{2, 2, 0, 4, 16}));
    EXPECT_EQ(send(head), kAckText);
    EXPECT_EQ(send(framePacket('2', dataPacket(codeRecord(7, 1, 0, 100, "Chleb"), 1, true))), kAckText);
    EXPECT_EQ(send(kEotText), "");
    EXPECT_EQ(memory.records(0x11).size(), 1u);
}

// With the command on digit 0 and the header on 1, the twelve data packets use 2 through 9 and
// then 0 to 3. The opening, command, header and twelve data packets make 15 ACKs; the EOT gets an
// empty answer.
TEST_F(RegisterLinkTest, SequenceDigitNineIsFollowedByZero) {
    link();
    std::vector<std::string> payloads{header(0x11, std::string{2, 2, 0, 4, 16})};
    for (int i = 1; i <= 12; ++i)
        payloads.push_back(dataPacket(codeRecord(i, 1, 0, 100 * i, "Kod"), 1, i == 12));
    const auto answers = sendSession(payloads);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), kAckText), 15);
    EXPECT_EQ(memory.records(0x11).size(), 12u);
}

TEST_F(RegisterLinkTest, CodeSentWithGroupZeroIsDeleted) {
    link();
    const std::string sizes{2, 2, 0, 4, 16};
    sendSession({header(0x11, sizes),
                 dataPacket(codeRecord(5, 1, 0, 100, "A") + codeRecord(6, 1, 0, 100, "B"), 2, true)});
    // A deletion record is code 5 in two packed bytes, group 0 in one packed byte, and a zero
    // byte, sent under a header of sizes {2, 2}.
    const std::string deletion = packDecimal(5, 2) + packDecimal(0, 1) + '\0';
    sendSession({header(0x11, std::string{2, 2}), dataPacket(deletion, 1, true)});
    ASSERT_EQ(memory.records(0x11).size(), 1u);
    EXPECT_TRUE(memory.records(0x11).count(6));
}

TEST_F(RegisterLinkTest, RefusalsAreReportedByTheNextClosingSession) {
    struct Case {
        const char* name;
        std::vector<std::string> payloads;
        const char* status;
    };
    const std::vector<Case> cases{
        {"number above the model's limit",
         {header(0x01, kGroupSizesABDE), dataPacket(groupRecord(31, 1, 0, 0, 1, "X"), 1, true)},
         "04070000"},
        {"unknown table", {header(0x05, kGroupSizesABDE)}, "01100000"},
        {"group sizes of another layout", {header(0x01, std::string{1, 2})}, "01040000"},
        {"data packet of a wrong length",
         {header(0x01, kGroupSizesABDE), dataPacket("\x01", 1, true)},
         "01050000"},
        {"data before a header", {dataPacket(groupRecord(1, 1, 0, 0, 1, "X"), 1, true)}, "03000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The memory is shared by every case, so table 01 is emptied first, and link() clears the
        // last case's session state.
        memory.records(0x01).clear();
        link();
        open();
        sequence = '0';
        EXPECT_EQ(packet("/10-00/"), kAckText);
        std::string last;
        for (const std::string& payload : c.payloads)
            last = packet(payload);
        // Each case ends with the register's EOT refusing the last packet.
        EXPECT_EQ(last, kEotText);
        // The EOT a PC sends after a refusal gets no answer and starts no session.
        EXPECT_EQ(send(kEotText), ""); // the PC's closing EOT is no new session
        EXPECT_TRUE(memory.records(0x01).empty());
        EXPECT_EQ(closingStatus(), c.status);
        // A second closing session finds the status already reported and shows all zeros.
        EXPECT_EQ(closingStatus(), "00000000"); // reported once
    }
}

TEST_F(RegisterLinkTest, ABrokenSendSessionLeavesTheTablesAsTheyWere) {
    link();
    const std::vector<std::string> payloads{header(0x01, kGroupSizesABDE),
                                            dataPacket(groupRecord(1, 1, 0, 0, 100, "A"), 1, false)};
    sendSession(payloads); // EOT in the middle of the block
    EXPECT_TRUE(memory.records(0x01).empty());
    EXPECT_FALSE(link_->takeModified());
}

TEST_F(RegisterLinkTest, ReadSessionSendsTheRequestedGroups) {
    link();
    sendSession({header(0x01, kGroupSizesABDE),
                 dataPacket(groupRecord(1, 1, 0, 0, 100, "A") + groupRecord(2, 2, 0, 0, 200, "B"), 2, false),
                 dataPacket(groupRecord(3, 4, 0, 0, 300, "C"), 1, true)});
    // A, B, D, E, I, J: mask B180; 44 bytes, so one record a packet
    const auto blocks = readSession("/20-00/01///B180/");
    // A header block and then one block per record, since each 44-byte record fills a packet.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0], "/HDR1/01"
                         "00"
                         "0000"
                         "00"
                         "0000"
                         "01"
                         "01"
                         "0103000410000000"
                         "0A0A000000000000");
    EXPECT_EQ(blocks[1], "000001"
                         "00" +
                             hexText(groupRecord(1, 1, 0, 0, 100, "A")) + std::string(40, '0'));
    // The fourth block carries the third record.
    EXPECT_EQ(blocks[3].substr(0, 8), "00000101");
    // A, D only: mask 2000; 5 bytes, so all three records in one packet
    const auto small = readSession("/20-00/01///2000/");
    // With 5-byte records all three fit after the header in one block.
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[1], "00000301" + hexText(packDecimal(1, 1) + packDecimal(100, 4)) +
                            hexText(packDecimal(2, 1) + packDecimal(200, 4)) +
                            hexText(packDecimal(3, 1) + packDecimal(300, 4)));
    // a range picks records by number
    const auto ranged = readSession("/20-00/01//2-3/2000/");
    // Only records 2 and 3 are picked, again in one block after the header.
    ASSERT_EQ(ranged.size(), 2u);
    EXPECT_EQ(ranged[1].substr(0, 8), "00000201");
}

TEST_F(RegisterLinkTest, ReadOfAnEmptyTableEndsItsBlockWithAnEmptyPacket) {
    link();
    const auto blocks = readSession("/20-00/19///2180/");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].substr(24), "0200000400000000"
                                    "0A0A000000000000");
    // An empty table still sends its header, then one packet with no records.
    EXPECT_EQ(blocks[1], "00000001");
}

TEST_F(RegisterLinkTest, ZeroMaskClearsTheCountersOnceRead) {
    link();
    // Record 4 is two packed bytes of number, two zero bytes, four packed bytes of value and 20
    // bytes of 0x11. The counters begin at offset 8.
    memory.records(0x19)[4] =
        packDecimal(4, 2) + std::string(2, '\0') + packDecimal(50, 4) + std::string(20, '\x11');
    readSession("/20-00/19///2180/0100/"); // read D, I, J; zero I
    EXPECT_EQ(memory.records(0x19)[4].substr(8), std::string(10, '\0') + std::string(10, '\x11'));
    EXPECT_TRUE(link_->takeModified());
}

TEST_F(RegisterLinkTest, UnknownTableIsRefusedWithEotBeforeTheFirstBlock) {
    link();
    EXPECT_TRUE(readSession("/20-00/05///B180/").empty());
    EXPECT_EQ(closingStatus(), "01100000");
}

TEST_F(RegisterLinkTest, UnknownCommandIsRefused) {
    link();
    open();
    EXPECT_EQ(packet("/30-00000100000000"), kEotText);
    EXPECT_EQ(closingStatus(), "01010000");
}

TEST_F(RegisterLinkTest, BlockAnsweredWithNakIsRepeatedWithItsSequenceDigit) {
    link();
    open();
    sequence = '0';
    packet("/99-00/");
    EXPECT_EQ(send(kEotText), kEnqText);
    const std::string block = send(kAckText);
    EXPECT_EQ(send(kNakText), block);
    EXPECT_EQ(send(kNakText), block);
    // Two NAKs get the same block again, and a third gives up with EOT. The closing is not counted
    // because no block was taken.
    EXPECT_EQ(send(kNakText), kEotText); // given up after three refusals
    EXPECT_EQ(link_->closingsServed(), 0);
}

TEST_F(RegisterLinkTest, UnansweredEnqIsRepeatedThenTheSessionIsGivenUp) {
    link();
    open();
    sequence = '0';
    packet("/99-00/");
    EXPECT_EQ(send(kEotText), kEnqText);
    // The first ENQ is repeated 3000 ms after it was sent, not at 2999.
    now += 2999;
    EXPECT_EQ(link_->tick(now), "");
    now += 1;
    EXPECT_EQ(link_->tick(now), kEnqText);
    EXPECT_EQ(send(kEotText), kEnqText); // the PC repeats its EOT
    now += 3000;
    EXPECT_EQ(link_->tick(now), kEnqText);
    now += 3000;
    // After the repeats the register goes silent, and a late ACK gets no answer because the
    // session was dropped.
    EXPECT_EQ(link_->tick(now), "");
    EXPECT_EQ(send(kAckText), ""); // nothing left to answer
}

TEST_F(RegisterLinkTest, ClosingCountsOnlyWhenItsBlockWasTaken) {
    link();
    // An ACK on the closing block counts it in closingsServed.
    EXPECT_EQ(closingStatus(), "00000000");
    EXPECT_EQ(link_->closingsServed(), 1);
}

TEST_F(RegisterLinkTest, LineDroppedEndsTheSession) {
    link();
    open();
    sequence = '0';
    packet("/10-00/");
    packet(header(0x01, kGroupSizesABDE));
    packet(dataPacket(groupRecord(1, 1, 0, 0, 100, "A"), 1, true));
    // Dropping the line mid-session throws the session away. The following EOT is not answered,
    // and no records are stored.
    link_->lineDropped();
    EXPECT_EQ(send(kEotText), "");
    EXPECT_TRUE(memory.records(0x01).empty());
}

TEST_F(RegisterLinkTest, FaultsOnRequest) {
    Faults checksum;
    checksum.badChecksumOnce = true;
    link(checksum);
    open();
    sequence = '0';
    packet("/99-00/");
    send(kEotText);
    const std::string bad = send(kAckText);
    // The checksum fault spoils the first block only; a NAK then brings the same block, digit '0',
    // intact.
    EXPECT_FALSE(checkBlock(std::string_view(bad).substr(1), '0'));
    const std::string good = send(kNakText);
    EXPECT_EQ(checkBlock(std::string_view(good).substr(1), '0'), "00000000");

    Faults nak;
    nak.nakOnce = true;
    link(nak);
    open();
    // nakOnce refuses one well-formed packet, and the same packet sent again is taken.
    EXPECT_EQ(send(framePacket('0', "/10-00/")), kNakText);
    EXPECT_EQ(send(framePacket('0', "/10-00/")), kAckText);

    Faults refuse;
    // The refuseStatus given here comes back as the closing status text "07010000", and only the
    // first command is refused.
    refuse.refuseStatus = 0x0701;
    link(refuse);
    open();
    EXPECT_EQ(send(framePacket('0', "/10-00/")), kEotText);
    EXPECT_EQ(closingStatus(), "07010000");
    open();
    EXPECT_EQ(send(framePacket('0', "/10-00/")), kAckText); // once only

    Faults silent;
    silent.silent = true;
    link(silent);
    // A silent link does not even answer the opening packet.
    EXPECT_EQ(open(), "");

    Faults hang;
    hang.hangOnce = true;
    link(hang);
    EXPECT_EQ(open(), kAckText);
    // hangOnce leaves the first command unanswered. A fresh opening then works, and the same
    // command is taken.
    EXPECT_EQ(send(framePacket('0', "/10-00/")), "");
    EXPECT_EQ(open(), kAckText);
    EXPECT_EQ(send(framePacket('0', "/10-00/")), kAckText);
}

class RegisterWithoutDepositsTest : public RegisterLinkTest {
protected:
    RegisterWithoutDepositsTest() : RegisterLinkTest("235A") {}
};

TEST_F(RegisterWithoutDepositsTest, DepositTableIsUnknownAndLimitsAreTheModels) {
    link();
    // Model 235A has no table 19, so the deposit read is refused before any block, with the
    // unknown-table status.
    EXPECT_TRUE(readSession("/20-00/19///2180/").empty());
    EXPECT_EQ(closingStatus(), "01100000");
    const std::string sizes{2, 2, 0, 4, 16};
    // Index 3 is the answer to the data packet, after the opening, command and header. Code 1001
    // is refused and code 1000 taken, so 1000 is this model's highest code.
    EXPECT_EQ(sendSession({header(0x11, sizes), dataPacket(codeRecord(1001, 1, 0, 1, "X"), 1, true)})[3],
              kEotText);
    EXPECT_EQ(closingStatus(), "04070000");
    EXPECT_EQ(sendSession({header(0x11, sizes), dataPacket(codeRecord(1000, 1, 0, 1, "X"), 1, true)})[3],
              kAckText);
}

} // namespace
} // namespace zelny::sim
