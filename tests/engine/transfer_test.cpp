/*
 * Drives the engine's send and read sessions end to end against files in a temporary folder. A
 * send session is set up from switches and then yields its opening packet, then further packets
 * until one is empty or marked last. A read session is set up and yields its command packet. It
 * then takes framed blocks, a header block first and data blocks after it, and writes the records
 * to a text file. The tests compare packets with golden hex files and check payload layout,
 * progress lines on the fixture's display, and the code left in the shared ErrorRecord.
 */
#include "EngineFixture.h"

#include "common/Cp1250.h"
#include "engine/Packet.h"
#include "engine/TableTransfer.h"

#include <cstdlib>

using namespace zelny;
using namespace zelny::test;

namespace {

// Every packet a send session gives until it has nothing more or marks the
// last one, the opening packet first.
struct SendRun {
    std::vector<std::string> packets;
    bool lastMarked = false;
};

// Collects packets in the order a link would send them; the guard of 10000 bounds the loop. An
// empty packet ends the run without marking it last, which is how tests tell a session stopped by
// an error from one that finished.
SendRun runSend(SendSession& session) {
    SendRun run;
    run.packets.push_back(session.OpeningPacket());
    for (int guard = 0; guard < 10000; ++guard) {
        bool last = false;
        std::string packet = session.NextPacket(last);
        if (packet.empty()) break;
        run.packets.push_back(std::move(packet));
        if (last) {
            run.lastMarked = true;
            break;
        }
    }
    return run;
}

// Drops the first two bytes and the last three of a framed packet, leaving the payload; the second
// byte is checked elsewhere as the sequence digit.
std::string payloadOf(const std::string& packet) {
    return packet.substr(2, packet.size() - 5);
}

// Writes each byte as two hex digits, so packets holding any byte compare as text with the golden
// files, one packet per line.
std::string hexBytes(const std::string& bytes) {
    std::string text;
    for (char c : bytes)
        text += HexText(static_cast<unsigned char>(c), 2);
    return text;
}

// Golden files are looked up under ZELNY_SOURCE when it is set, otherwise relative to the working
// directory.
std::string sourceFile(const std::string& relative) {
    const char* root = std::getenv("ZELNY_SOURCE");
    return std::string(root ? root : ".") + "/" + relative;
}

// Numbers under 10 get a leading blank so the field stays two wide: 7 gives " 7,01, 0,00,
// 1.50,Grupa           ,".
std::string groupLine(int number, const std::string& price = "     1.50") {
    const std::string n = number < 10 ? " " + std::to_string(number) : std::to_string(number);
    return n + ",01, 0,00," + price + ",Grupa           ,";
}

} // namespace

class SendSessionTest : public EngineFixture {
protected:
    // The session lets go of its file as the link has it do at the end, so
    // that the folder can go (Windows keeps an open file).
    void TearDown() override {
        session.Destroy();
        EngineFixture::TearDown();
    }
    SendSession session{errors, output};
};

TEST_F(SendSessionTest, GoldenGroupsAndCodes) {
    // Both golden inputs use the same field list, groups as table 01 and codes as table 11. Every
    // packet's hex must match the stored file line for line.
    for (const std::string base : {"send_groups", "send_codes"}) {
        const std::string table = base == "send_groups" ? "01" : "11";
        const std::string file = sourceFile("tests/engine/golden/" + base + ".txt");
        SendSession s(errors, output);
        ASSERT_TRUE(s.Setup(1, switches("/F\"" + file + "\" /T" + table + " /AABDE /XD"))) << base;
        const SendRun run = runSend(s);
        s.Destroy();
        std::string produced;
        for (const std::string& p : run.packets)
            produced += hexBytes(p) + "\n";
        EXPECT_EQ(produced, readFile(sourceFile("tests/engine/golden/" + base + ".packets"))) << base;
        EXPECT_TRUE(run.lastMarked);
        EXPECT_FALSE(errors.HasError());
    }
}

TEST_F(SendSessionTest, ThirtyGroupsMakeOneHeaderAndFifteenPackets) {
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += groupLine(i) + "\r\n";
    ASSERT_TRUE(session.Setup(1, switches("/F" + quoted(writeFile("g.txt", text)) + " /T01 /AABDE /XD")));
    const SendRun run = runSend(session);
    // Opening, command and header packets come first; then 30 groups at two per packet make 15
    // data packets.
    ASSERT_EQ(run.packets.size(), 1u + 1 + 1 + 15);
    EXPECT_EQ(payloadOf(run.packets[1]), "/10-00/");
    EXPECT_EQ(payloadOf(run.packets[2]).substr(0, 24), "/HDR1/010000050000000101");
    for (std::size_t i = 3; i < run.packets.size(); ++i) {
        const std::string payload = payloadOf(run.packets[i]);
        // Each payload is an 8-character prefix plus two 24-byte records at two hex digits per
        // byte: 8 + 96 = 104. The prefix ends in 00, except on the last packet, where 01 marks it
        // last.
        EXPECT_EQ(payload.size(), 8u + 2 * 2 * 24) << i;
        EXPECT_EQ(payload.substr(0, 8), i + 1 == run.packets.size() ? "00000201" : "00000200") << i;
        // The digit is (i - 1) % 10, so packet 3 carries '2' and packet 11 wraps to '0'.
        EXPECT_EQ(run.packets[i][1], static_cast<char>('0' + (i - 1) % 10)) << "sequence digit wraps after 9";
    }
    EXPECT_TRUE(run.lastMarked);
    EXPECT_EQ(display.lines.front(), "Plik: " + path("g.txt"));
    // One of 30 groups sent shows as 3.3%.
    EXPECT_EQ(display.lines[1], "   3.3% " + groupLine(1));
    EXPECT_EQ(display.lines.back(), "<KONIEC PLIKU>");

    // A session ended before the last line was taken has no end of file.
    display.lines.clear();
    // Only four packets are taken, far fewer than the 18 this file needs, so Destroy must leave
    // progress without the end-of-file line.
    SendSession cut(errors, output);
    ASSERT_TRUE(cut.Setup(1, switches("/F" + quoted(path("g.txt")) + " /T01 /AABDE /XD")));
    bool last = false;
    for (int i = 0; i < 4; ++i)
        cut.NextPacket(last);
    cut.Destroy();
    ASSERT_FALSE(display.lines.empty());
    EXPECT_NE(display.lines.back(), "<KONIEC PLIKU>");
}

// CR LF, LF and CR alone each end a line: the same groups, the same packets.
TEST_F(SendSessionTest, AnyLineEndEndsALine) {
    std::vector<std::string> produced;
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        std::string text;
        for (int i = 1; i <= 3; ++i)
            text += groupLine(i) + end;
        SendSession s(errors, output);
        ASSERT_TRUE(s.Setup(1, switches("/F" + quoted(writeFile("g.txt", text)) + " /T01 /AABDE /XD")));
        const SendRun run = runSend(s);
        s.Destroy();
        // Three groups fit in two data packets, so packets 3 and 4 must match byte for byte
        // whatever line end the file used.
        ASSERT_EQ(run.packets.size(), 1u + 1 + 1 + 2) << hexBytes(end);
        produced.push_back(run.packets[3] + run.packets[4]);
    }
    EXPECT_EQ(produced[1], produced[0]);
    EXPECT_EQ(produced[2], produced[0]);
}

TEST_F(SendSessionTest, LetterInPriceStopsWithNothingMore) {
    const std::string text =
        groupLine(1) + "\n" + groupLine(2) + "\n" + groupLine(3, "     1.5x") + "\n" + groupLine(4);
    ASSERT_TRUE(session.Setup(1, switches("/F" + quoted(writeFile("g.txt", text)) + " /T01 /AABDE /XD")));
    const SendRun run = runSend(session);
    EXPECT_EQ(run.packets.size(), 4u); // opening, command, header, the first two groups
    EXPECT_FALSE(run.lastMarked);
    EXPECT_EQ(errors.Code(), 4368);
    EXPECT_TRUE(session.Broken());
    // Once broken, the session only gives empty packets.
    bool last = false;
    EXPECT_EQ(session.NextPacket(last), "");
}

TEST_F(SendSessionTest, BlocksNumberedLinesAndBlockLimits) {
    // two blocks of one group each, then record numbers that do not follow on
    const std::string text = "1," + groupLine(1) + "\n2," + groupLine(2) + "\n";
    // With /A1 each line starts with its block number, and /C2 allows two blocks. Each block
    // therefore gets its own header, and the field at offset 20 reads 0102 and then 0202.
    ASSERT_TRUE(
        session.Setup(1, switches("/F" + quoted(writeFile("b.txt", text)) + " /T01 /A1ABDE /C2 /XD")));
    const SendRun run = runSend(session);
    ASSERT_EQ(run.packets.size(), 6u);
    EXPECT_EQ(payloadOf(run.packets[2]).substr(20, 4), "0102");
    EXPECT_EQ(payloadOf(run.packets[3]).substr(0, 8), "00000101");
    EXPECT_EQ(payloadOf(run.packets[4]).substr(20, 4), "0202");
    EXPECT_TRUE(run.lastMarked);

    SendSession numbered(errors, output);
    // Records 7 and 8 follow on and share one packet whose prefix starts at 0007 with a count of
    // 02. Record 10 does not follow 8, so it starts a new packet at 000A, marked last.
    const std::string lines = "00007,     1.00,A               ,\n00008,     2.00,B               ,\n"
                              "00010,     3.00,C               ,\n";
    ASSERT_TRUE(numbered.Setup(1, switches("/F" + quoted(writeFile("n.txt", lines)) + " /T01 /ADE /XD")));
    const SendRun nrun = runSend(numbered);
    ASSERT_EQ(nrun.packets.size(), 5u);
    EXPECT_EQ(payloadOf(nrun.packets[3]).substr(0, 8), "00070200");
    EXPECT_EQ(payloadOf(nrun.packets[4]).substr(0, 8), "000A0101");

    SendSession tooFar(errors, output);
    // Block 3 lies beyond the two that /C2 allows, so the run stops after the opening and command
    // packets with 4433.
    ASSERT_TRUE(tooFar.Setup(
        1, switches("/F" + quoted(writeFile("c.txt", "3," + groupLine(1))) + " /T01 /A1ABDE /C2 /XD")));
    EXPECT_EQ(runSend(tooFar).packets.size(), 2u);
    EXPECT_EQ(errors.Code(), 4433);
}

TEST_F(SendSessionTest, SetupFailures) {
    const std::string file = writeFile("g.txt", groupLine(1));
    const std::string blank = writeFile("blank.txt", "\r\n   \r\n\t\r\n");
    struct Case {
        std::string text;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"/F" + quoted(file) + " /AABDE", 4610},
        {"/T01 /AABDE", 4611},
        {"/F /T01 /AABDE", 4867},
        {"/F" + quoted(file) + " /T01", 4612},
        {"/F" + quoted(file) + " /T19 /AABDE", 4868},
        {"/F" + quoted(file) + " /T1G /AABDE", 4868},
        {"/F" + quoted(file) + " /T01 /AABDE /C2", 4434},
        {"/F" + quoted(file) + " /T01 /A2ABDE /C100", 4434},
        {"/F" + quoted(file) + " /T01 /AABDE /M100", 4870},
        {"/F" + quoted(file) + " /T01 /AABDE /N70000", 4885},
        {"/F" + quoted(path("missing.txt")) + " /T01 /AABDE", 4352},
        {"/F" + quoted(blank) + " /T01 /AABDE", 4357},
    };
    // Clearing the error first keeps one case's code from masking the next; every failed Setup
    // must also leave the session broken.
    for (const Case& c : cases) {
        errors.ClearError();
        SendSession s(errors, output);
        EXPECT_FALSE(s.Setup(1, switches(c.text))) << c.text;
        EXPECT_EQ(errors.Code(), c.code) << c.text;
        EXPECT_TRUE(s.Broken()) << c.text;
        s.Destroy();
    }
}

TEST_F(SendSessionTest, OversizedRecordCannotBeSent) {
    // The widths in the field list make one record too large for a packet, so the run stops after
    // the opening and command packets.
    ASSERT_TRUE(session.Setup(
        1, switches("/F" + quoted(writeFile("g.txt", "         1.00,")) + " /T01 /AD(1P13)E(1A48) /XD")));
    EXPECT_EQ(runSend(session).packets.size(), 2u);
    EXPECT_EQ(errors.Code(), 39321);
}

class ReadSessionTest : public EngineFixture {
protected:
    void TearDown() override {
        session.Destroy();
        EngineFixture::TearDown();
    }
    ReadSession session{errors, output};

    // A block as the register sends it, with the session's next sequence digit.
    std::string block(const std::string& payload) {
        // The sequence digit cycles 0 to 9; tests reset sequence_ so each new session's first
        // block carries '0'.
        return packet::framedBlock(sequence_++ % 10 + '0', payload);
    }

    // Builds a 56-byte header payload: "/HDR1/", the table and fixed fields (20 characters in
    // all), then the block number and count, then the sizes, padded with '0'.
    static std::string header(const std::string& table, const std::string& blockCount,
                              const std::string& sizes) {
        std::string h = "/HDR1/" + table + "00" + "0005" + "00" + "0000" + blockCount + sizes;
        return h + std::string(56 - h.size(), '0');
    }

    int sequence_ = 0;
};

TEST_F(ReadSessionTest, GroupsWithCountersGoldenLines) {
    const std::string out = path("out.txt");
    // /XU selects reading. The command packet is given once and marked last, and after it the
    // session has nothing more to send.
    ASSERT_TRUE(session.Setup(1, switches("/F\"" + out + "\" /T01 /AABDEIJ /XU")));
    EXPECT_EQ(session.Command(), "/20-00/01///B180/");
    bool last = false;
    EXPECT_EQ(session.NextPacket(last), packet::framePacket('0', "/20-00/01///B180/"));
    EXPECT_TRUE(last);
    EXPECT_EQ(session.NextPacket(last), "");

    ASSERT_TRUE(session.TakeBlock(block(header("01", "0101", "01030004100000000A0A"))));
    // group 1 with negative daily figures; group 2 named in the register's letters
    const std::string rec1 = "01"
                             "010000"
                             "00000150"
                             "5069776F202020202020202020202020"
                             "00000123456D"
                             "0001500D"
                             "000000100000"
                             "00020000";
    const std::string rec2 = "02"
                             "020804"
                             "00001200"
                             "C8CFD377202020202020202020202020"
                             "000000000000"
                             "00000000"
                             "00000000005D"
                             "0000001D";
    // A prefix ending 00 is not last, and 00000101 marks this block as the last one.
    ASSERT_TRUE(session.TakeBlock(block("00000100" + rec1)));
    ASSERT_TRUE(session.TakeBlock(block("00000101" + rec2)));
    session.EndNotice(true); // the link has finished
    session.Destroy();
    EXPECT_FALSE(errors.HasError());
    const std::string expected =
        " 1,01, 0,00,     1.50,Piwo            ,     -1234.56,   -1.500,       100.00,    2.000,\n"
        " 2,02, 8,04,    12.00,Żółw            ,         0.00,    0.000,        -0.05,   -0.001,\n";
    EXPECT_EQ(fromCp1250(readFile(out)), expected);
    ASSERT_EQ(display.lines.size(), 4u);
    EXPECT_EQ(display.lines[0], "Plik: " + out);
    // The running record number comes first, and a record line is cut to 67 characters with " ..."
    // added.
    EXPECT_EQ(display.lines[1], "      1 " + std::string(expected.substr(0, 67)) + " ...");
    EXPECT_EQ(display.lines[3], "<KONIEC PLIKU>");
}

TEST_F(ReadSessionTest, DepositLinesAndBlockNumbers) {
    const std::string out = path("k.txt");
    ASSERT_TRUE(session.Setup(1, switches("/F" + quoted(out) + " /T19 /A1ADIJ /C2 /R1-50 /Zb" + " /XU")) ==
                false);
    EXPECT_EQ(errors.Code(), 4881);

    errors.ClearError();
    ReadSession s(errors, output);
    ASSERT_TRUE(s.Setup(1, switches("/F" + quoted(out) + " /T19 /A1ADIJ /C2 /R1-50 /o /ZDI /XU")));
    // /C2 and /R1-50 appear in the command as 02 and 1-50.
    EXPECT_EQ(s.Command(), "/20-00/19/02/1-50/2100/");
    sequence_ = 0;
    bool last;
    s.NextPacket(last);
    ASSERT_TRUE(s.TakeBlock(block(header("19", "0202",
                                         "0200000400000000"
                                         "0A0A"))));
    ASSERT_TRUE(s.TakeBlock(block("00000101"
                                  "0012"
                                  "00001000"
                                  "00000015000D"
                                  "0015000D"
                                  "000000020500"
                                  "00020000")));
    s.Destroy();
    const std::string line = readFile(out);
    EXPECT_EQ(line, "2,  12,    10.00,      -150.00,  -15.000,        20.50,    2.000,\n");
    // Dropping the "2," block prefix and the newline leaves 63 characters of record.
    EXPECT_EQ(line.size() - 3, 63u);
}

TEST_F(ReadSessionTest, RefusedBlocks) {
    struct Case {
        std::string fieldList;
        std::vector<std::string> payloads; // the last one is judged
        std::uint16_t code;                // 0: refused with a repetition asked for
    };
    const std::string groups = header("01", "0101", "0103000410");
    const std::string rec = "01"
                            "010000"
                            "00000150"
                            "5069776F202020202020202020202020";
    const Case cases[] = {
        {"ABDE", {header("01", "0101", "0103000510")}, 5376}, // the register's group D differs
        {"ABDEIJ", {groups}, 5376},
        {"ABDE", {header("11", "0101", "0103000410")}, 5377}, // another table
        {"ABDE", {"/HDR1/01"}, 5377},
        {"ABDE", {"00000101" + rec}, 5377},                   // data where a header belongs
        {"ABDE", {header("01", "0102", "0103000410")}, 4434}, // two blocks, no block numbers
        {"ABDE", {groups, "000001" + rec}, 39184},
        {"ABDE", {groups, "00000201" + rec}, 39184}, // count does not match the length
        {"ABDE",
         {groups, "00000101"
                  "1A" +
                      rec.substr(2)},
         4448},                                                       // no such packed number
        {"ABDE", {groups, "00000101" + rec, "00000101" + rec}, 5377}, // a header must follow the block's end
    };
    for (const Case& c : cases) {
        errors.ClearError();
        ReadSession s(errors, output);
        ASSERT_TRUE(s.Setup(1, switches("/F" + quoted(path("r.txt")) + " /T01 /A" + c.fieldList + " /XU")));
        bool last;
        s.NextPacket(last);
        // The first block of each new session must carry '0' again.
        sequence_ = 0;
        // All payloads but the last must be accepted, so each case judges only the last one.
        for (std::size_t i = 0; i + 1 < c.payloads.size(); ++i)
            ASSERT_TRUE(s.TakeBlock(block(c.payloads[i])));
        EXPECT_FALSE(s.TakeBlock(block(c.payloads.back()))) << c.payloads.back();
        EXPECT_EQ(errors.Code(), c.code) << c.payloads.back();
        EXPECT_TRUE(s.Broken()) << c.payloads.back();
        s.Destroy();
    }
}

TEST_F(ReadSessionTest, AnUnfinishedFileIsNotReportedAsEnded) {
    const std::string rec = "01"
                            "010000"
                            "00000150"
                            "5069776F202020202020202020202020";
    struct Case {
        const char* what;
        std::function<void(ReadSession&)> end;
    };
    const Case cases[] = {
        {"the line failed", [](ReadSession& s) { s.EndNotice(false); }},
        {"a refused block", [&](ReadSession& s) { s.TakeBlock(block("00000101" "1A" + rec.substr(2))); }},
        {"stopped by the user", [](ReadSession&) {}},
    };
    for (const Case& c : cases) {
        errors.ClearError();
        display.lines.clear();
        ReadSession s(errors, output);
        ASSERT_TRUE(s.Setup(1, switches("/F" + quoted(path("r.txt")) + " /T01 /AABDE /XU")));
        bool last;
        s.NextPacket(last);
        sequence_ = 0;
        ASSERT_TRUE(s.TakeBlock(block(header("01", "0101", "0103000410"))));
        ASSERT_TRUE(s.TakeBlock(block("00000100" + rec)));
        c.end(s);
        s.Destroy();
        ASSERT_FALSE(display.lines.empty());
        EXPECT_NE(display.lines.back(), "<KONIEC PLIKU>") << c.what;
    }
}

TEST_F(ReadSessionTest, DamagedBlockAsksForRepetition) {
    ASSERT_TRUE(session.Setup(1, switches("/F" + quoted(path("r.txt")) + " /T01 /AABDE /XU")));
    bool last;
    session.NextPacket(last);
    const std::string good = packet::framedBlock('0', header("01", "0101", "0103000410"));
    std::string damaged = good;
    // Flipping one bit damages the frame. That block and a block with the wrong digit are both
    // refused without breaking the session or recording an error, so the register may repeat it.
    damaged[3] ^= 1;
    EXPECT_FALSE(session.TakeBlock(damaged));
    EXPECT_FALSE(session.TakeBlock(packet::framedBlock('1', header("01", "0101", "0103000410"))));
    EXPECT_FALSE(session.Broken());
    EXPECT_TRUE(session.TakeBlock(good));  // the repetition carries the same digit
    EXPECT_FALSE(session.TakeBlock(good)); // now "1" is expected
    EXPECT_FALSE(errors.HasError());
}

TEST_F(ReadSessionTest, SetupFailures) {
    struct Case {
        std::string text;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"/F" + quoted(path("r.txt")) + " /T01 /AABDE /ZA", 4881},
        {"/F" + quoted(path("r.txt")) + " /T01 /AABDE /Z", 4881},
        {"/F" + quoted(path("r.txt")) + " /T01 /AABDE /ZB1", 4881},
        {"/F" + quoted(path("no/such/dir.txt")) + " /T01 /AABDE", 4352},
        {"/F" + quoted(path("r.txt")) + " /T19 /AABDE", 4868},
        {"/F" + quoted(path("r.txt")) + " /AABDE", 4610},
    };
    for (const Case& c : cases) {
        errors.ClearError();
        ReadSession s(errors, output);
        EXPECT_FALSE(s.Setup(1, switches(c.text))) << c.text;
        EXPECT_EQ(errors.Code(), c.code) << c.text;
    }
}

TEST_F(ReadSessionTest, NumberedRecordsAndQuietMode) {
    output.SetQuiet(true);
    const std::string out = path("n.txt");
    ASSERT_TRUE(session.Setup(1, switches("/F" + quoted(out) + " /T01 /ADE /XU")));
    EXPECT_EQ(session.Command(), "/20-00/01///3000/");
    bool last;
    session.NextPacket(last);
    ASSERT_TRUE(session.TakeBlock(block(header("01", "0101", "0000000410"))));
    // The prefix starts at 00FF, that is record 255, with a count of 02 and the last flag. The
    // file shows those numbers in decimal as 00255 and 00256.
    ASSERT_TRUE(session.TakeBlock(block("00FF0201"
                                        "00000100"
                                        "41202020202020202020202020202020"
                                        "00000200"
                                        "42202020202020202020202020202020")));
    session.Destroy();
    EXPECT_EQ(readFile(out), "00255,     1.00,A               ,\n00256,     2.00,B               ,\n");
    // In quiet mode not even the file name or the end-of-file line is shown.
    EXPECT_TRUE(display.lines.empty());
}

TEST_F(SendSessionTest, QuietModeShowsNoProgress) {
    output.SetQuiet(true);
    ASSERT_TRUE(
        session.Setup(1, switches("/F" + quoted(writeFile("g.txt", groupLine(1))) + " /T01 /AABDE /XD")));
    EXPECT_EQ(runSend(session).packets.size(), 4u);
    session.Destroy();
    EXPECT_TRUE(display.lines.empty());
}
