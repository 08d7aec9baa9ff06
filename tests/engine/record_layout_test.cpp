/*
 * Checks record layouts in both directions: how one field item turns line text into bytes and
 * back, and how field lists are matched against a table's description. It also covers whole record
 * lines, block headers, data payloads and request masks. MatchFieldList produces the list that
 * every other step works from. EncodeItem and DecodeItem, ParseRecordLine and FormatRecordLine,
 * and the header and payload builders are each paired with their parser to show a round trip.
 */
#include "engine/Blocks.h"
#include "engine/RecordLayout.h"

#include <gtest/gtest.h>

using namespace zelny;

namespace {

// Matches a one-item layout with an empty description and returns that first item. An empty item
// is returned on failure so the caller can go on.
FieldItem item(const char* layout) {
    // a second group keeps the record size above 0 for E items
    const auto list = MatchFieldList(std::string("A(") + layout + ")B(1U02)", "");
    EXPECT_TRUE(list) << layout;
    return list ? list->items.at(0) : FieldItem{};
}

std::string hex(const std::string& bytes) {
    std::string text;
    // Two upper-case hex digits per byte, as the expected byte columns are written.
    for (char c : bytes)
        text += HexText(static_cast<unsigned char>(c), 2);
    return text;
}

} // namespace

// The layout's first digit is the repeat count, then comes the type letter, then the text width. U
// packs digits two to a byte, and blanks become leading zeros. Decoding puts the blanks back, so
// "0000" rereads as "   0". S stores its sign in the last nibble: minus is D and plus is 0, so
// "-005" and "  -5" both give 005D. The letters o and u give A and B. P drops its point, so nine
// characters become eight digits.
TEST(RecordLayout, ItemsEncodeAndDecodeBothWays) {
    struct Case {
        const char* layout;
        const char* text;   // as written on a line
        const char* bytes;  // hexadecimal
        const char* reread; // what reading writes back
    };
    const Case cases[] = {
        {"1H04", "0A1F", "0A1F", "0A1F"},
        {"1B16", "1000000100000011", "8103", "1000000100000011"},
        {"1A04", "Ab 1", "41622031", "Ab 1"},
        {"1U04", "  12", "0012", "  12"},
        {"1U04", "0000", "0000", "   0"},
        {"1S04", "  -5", "005D", "  -5"},
        {"1S04", "-005", "005D", "  -5"},
        {"1S04", " +12", "0120", "  12"},
        {"1S04", "0123", "1230", " 123"},
        {"1S04", "  o7", "007A", "  o7"},
        {"1S04", "  u7", "007B", "  u7"},
        {"1P09", "     1.50", "00000150", "     1.50"},
        {"1P09", "999999.99", "99999999", "999999.99"},
        {"1P09", "000000.05", "00000005", "     0.05"},
        {"1R07", " 12.345", "012345", " 12.345"},
        {"1V07", " 1.2345", "012345", " 1.2345"},
    };
    for (const Case& c : cases) {
        const FieldItem it = item(c.layout);
        const auto bytes = EncodeItem(it, c.text);
        ASSERT_TRUE(bytes) << c.layout << " '" << c.text << "'";
        EXPECT_EQ(hex(*bytes), c.bytes) << c.layout << " '" << c.text << "'";
        EXPECT_EQ(DecodeItem(it, *bytes), std::optional<std::string>(c.reread)) << c.layout;
    }
}

// The sign nibble follows the digits, so "-1234.56" in width 13 gives eleven digits plus D, six
// bytes in all. D stores the number in binary: 4660 is 0x1234 in two bytes. E encodes to nothing
// and decodes to blanks of its width.
TEST(RecordLayout, SignedCountersBothWays) {
    struct Case {
        const char* layout;
        const char* text;
        const char* bytes;
        const char* reread;
    };
    const Case cases[] = {
        {"1213", "     -1234.56", "00000123456D", "     -1234.56"},
        {"1213", "-000001234.56", "00000123456D", "     -1234.56"},
        {"1213", "       100.00", "000000100000", "       100.00"},
        {"1213", "+999999999.99", "999999999990", " 999999999.99"},
        {"1213", "         0.00", "000000000000", "         0.00"},
        {"1309", "   -1.500", "0001500D", "   -1.500"},
        {"1309", "    2.000", "00020000", "    2.000"},
        {"1309", "   o0.125", "0000125A", "   o0.125"},
        {"1409", "  -0.1234", "0001234D", "  -0.1234"},
        {"1X09", " 0.000001", "00000001", " 0.000001"},
        {"1D24", "4660", "1234", "4660"},
        {"1D49", "    65536", "00010000", "    65536"}, // 9 digits wide
        {"1E03", "xyz", "", "   "},
    };
    for (const Case& c : cases) {
        const FieldItem it = item(c.layout);
        const std::string text = c.text;
        const auto bytes = EncodeItem(it, text);
        ASSERT_TRUE(bytes) << c.layout << " '" << text << "'";
        EXPECT_EQ(hex(*bytes), c.bytes) << c.layout << " '" << text << "'";
        EXPECT_EQ(DecodeItem(it, *bytes), std::optional<std::string>(c.reread))
            << c.layout << " '" << text << "'";
    }
}

// The refusals include lower-case hex, a binary digit 2, all-blank numbers, an S text with no room
// for a sign, and a P text without a point or an integer digit. They also include a minus sign in
// P, one decimal too many, ten integer digits in 1213, and 256 for a one-byte D.
TEST(RecordLayout, RefusedTexts) {
    struct Case {
        const char* layout;
        const char* text;
    };
    const Case cases[] = {
        {"1H02", "0g"},
        {"1H02", "0a"},
        {"1B08", "10201010"},
        {"1U02", "1x"},
        {"1U02", "  "},
        {"1U02", "1 "},
        {"1S04", "1234"},
        {"1S04", "   "},
        {"1S04", "  - "},
        {"1S04", "-1 2"},
        {"1P09", "     1a50"},
        {"1P09", "    1.5 "},
        {"1P09", "    12345"},
        {"1P09", "      .50"},
        {"1P09", "    -1.50"},
        {"1213", "     1234.567"},
        {"1213", "1000000000.00"},
        {"1213", "         -.50"},
        {"1309", "   1.5000"},
        {"1D13", "256"},
        {"1D24", "12a4"},
        {"1U04", "123"}, // too short for the item
    };
    for (const Case& c : cases)
        EXPECT_FALSE(EncodeItem(item(c.layout), c.text)) << c.layout << " '" << c.text << "'";
}

TEST(RecordLayout, UndecodableBytes) {
    // 0x1A holds the nibble A, which is not a decimal digit.
    EXPECT_FALSE(DecodeItem(item("1U02"), "\x1A"));
    EXPECT_FALSE(DecodeItem(item("1P09"), std::string("\x00\x00\x0A\x00", 4)));
    EXPECT_FALSE(DecodeItem(item("1309"), std::string("\x00\x00\x00\x0C", 4))); // no such sign
    // One byte decodes up to 255, which needs three digits, and D12 shows only two.
    EXPECT_FALSE(DecodeItem(item("1D12"), "\xFF"));                             // 255 has 3 digits
    // A CR inside text decodes as a blank.
    EXPECT_EQ(DecodeItem(item("1A03"), "a\rb"), std::optional<std::string>("a b"));
}

// The record size is the sum of the chosen groups' byte sizes. A leading digit gives the block
// width, and a list without A gives numbered records. For example, "AD(2U04)" against table 0x01
// gives A's 1 byte plus two 2-byte U items, 5 in all. The inline layout replaces the description's
// D.
TEST(RecordLayout, MatchingFieldLists) {
    struct Case {
        const char* list;
        std::uint32_t table;
        bool matches;
        int recordSize;
        int blockWidth;
        bool numbered;
    };
    const Case cases[] = {
        {"ABDE", 0x01, true, 24, 0, false},
        {"ABDEIJ", 0x01, true, 44, 0, false},
        {"ABDE", 0x11, true, 24, 0, false},
        {"ABDEI", 0x11, true, 34, 0, false},
        {"AB", 0x11, true, 4, 0, false},
        {"AD", 0x19, true, 6, 0, false},
        {"ADIJ", 0x19, true, 26, 0, false},
        {"ABDE", 0x19, false, 0, 0, false}, // deposits have no group E
        {"BA", 0x01, false, 0, 0, false},   // letters out of order
        {"DE", 0x01, true, 20, 0, true},    // no A: numbered records
        {"2ABDE", 0x01, true, 24, 2, false},
        {"A", 0x02, false, 0, 0, false}, // unknown table
        {"AD(1P11)", 0x01, true, 6, 0, false},
        {"AD(2U04)", 0x01, true, 5, 0, false},
        {"AD(1P10)", 0x01, false, 0, 0, false}, // P wants an odd width
        {"AD(1Q02)", 0x01, false, 0, 0, false}, // unknown type
        {"AD(0U02)", 0x01, false, 0, 0, false}, // repeat count 0
        {"AD(1U02", 0x01, false, 0, 0, false},
        {"A*", 0x01, false, 0, 0, false},
        {"AQ(1U02)", 0x01, false, 0, 0, false}, // beyond P: no place in a header
        {"3", 0x01, false, 0, 3, false},        // record size 0
        {"", 0x01, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        const auto list = MatchFieldList(c.list, RecordDescription(c.table));
        ASSERT_EQ(list.has_value(), c.matches) << c.list;
        if (!list) continue;
        EXPECT_EQ(list->recordSize, c.recordSize) << c.list;
        EXPECT_EQ(list->blockWidth, c.blockWidth) << c.list;
        EXPECT_EQ(list->numbered, c.numbered) << c.list;
    }
    // groupSizes is indexed by the letter's offset from A: A=1, B=3, D=4 and E=16, which sum to
    // the 24 above. There are six items for four groups, so a group can hold more than one item.
    const auto groups = MatchFieldList("ABDE", RecordDescription(1));
    EXPECT_EQ(groups->groupSizes[0], 1);
    EXPECT_EQ(groups->groupSizes[1], 3);
    EXPECT_EQ(groups->groupSizes[3], 4);
    EXPECT_EQ(groups->groupSizes[4], 16);
    EXPECT_EQ(groups->items.size(), 6u);
    // the field list's width digit wins over the description's
    EXPECT_EQ(MatchFieldList("1A", "3A(1U02)")->blockWidth, 1);
    EXPECT_EQ(MatchFieldList("A", "3A(1U02)")->blockWidth, 3);
}

TEST(RecordLayout, DepositLineWithCounters) {
    const auto list = MatchFieldList("ADIJ", RecordDescription(0x19));
    const std::string line = "  12,    10.00,      -150.00,  -15.000,        20.50,    2.000,";
    ASSERT_EQ(line.size(), 63u);
    const auto record = ParseRecordLine(*list, line);
    ASSERT_TRUE(record);
    EXPECT_EQ(hex(record->bytes), "0012"
                                  "00001000"
                                  "00000015000D"
                                  "0015000D"
                                  "000000020500"
                                  "00020000");
    // Formatting the parsed record must give back the line character for character.
    EXPECT_EQ(FormatRecordLine(*list, *record), line);
}

TEST(RecordLayout, BlockAndRecordNumbersOnLines) {
    // With block width 2 the line starts with the block number, then a five-digit zero-padded
    // record number, then the D and E fields.
    const auto list = MatchFieldList("2DE", RecordDescription(0x01));
    const std::string line = " 7,00012,     1.00,Name            ,";
    const auto record = ParseRecordLine(*list, line);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->block, 7u);
    EXPECT_EQ(record->number, 12u);
    EXPECT_EQ(FormatRecordLine(*list, *record), line);
    // A non-digit block number or missing trailing fields make the line refused.
    EXPECT_FALSE(ParseRecordLine(*list, " x,00012,     1.00,Name            ,"));
    EXPECT_FALSE(ParseRecordLine(*list, " 7,00012,     1.00,Name"));
}

TEST(Blocks, HeaderAndDataPayload) {
    BlockHeader h;
    h.table = 0x11;
    h.block = 2;
    h.count = 3;
    h.sizes = {2, 2, 0, 4, 16};
    const std::string text = BuildBlockHeader(h);
    // The header starts with /HDR1/ and continues in hex. The sizes appear as hex bytes, so E's 16
    // is written as 10.
    EXPECT_EQ(text, "/HDR1/11000005000000020302020004100000000000000000000000");
    const auto back = ParseBlockHeader(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->block, 2);
    EXPECT_EQ(back->sizes, h.sizes);
    // The two bytes after the tag must not be both zero or both set. The header must also be full
    // length, all hex and tagged HDR1.
    for (const char* bad : {"/HDR1/00000005000000020302020004100000000000000000000000", // both zero
                            "/HDR1/11010005000000020302020004100000000000000000000000", // both set
                            "/HDR1/110000050000000203020200041000000000000000000000",   // short
                            "/HDR1/1100000500000002030202000410000000000000000000000g",
                            "/HDR2/11000005000000020302020004100000000000000000000000"})
        EXPECT_FALSE(ParseBlockHeader(bad)) << bad;

    DataPacket p{0x0102, true, {"\x01\x02", "\xAB\xCD"}};
    // The payload is upper-case hex text holding the first number 0x0102, the end-of-block flag
    // and the two records.
    EXPECT_EQ(BuildDataPayload(p), "0102020101"
                                   "02ABCD");
    const auto q = ParseDataPayload("0102020101"
                                    "02ABCD",
                                    2);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->firstNumber, 0x0102);
    EXPECT_TRUE(q->endOfBlock);
    EXPECT_EQ(q->records, p.records);
    // Refused: records cut off, one digit changed, a lower-case hex digit, only the number, and
    // empty.
    for (const char* bad : {"0102020101",
                            "0102020201"
                            "02ABCD",
                            "010202010102ABCd", "0102", ""})
        EXPECT_FALSE(ParseDataPayload(bad, 2)) << bad;
}

TEST(Blocks, FieldRequestMasks) {
    // A alone contributes no bit, so "A" gives mask 0.
    EXPECT_EQ(FieldMask(*MatchFieldList("ABDEIJ", RecordDescription(1))), 0xB180);
    EXPECT_EQ(FieldMask(*MatchFieldList("A", RecordDescription(1))), 0);
    // LetterMask sets B as bit 1 and P as bit 15. It refuses A, letters past P, lower case and
    // empty text.
    EXPECT_EQ(LetterMask("BP"), 0x8002);
    EXPECT_FALSE(LetterMask("A"));
    EXPECT_FALSE(LetterMask("BQ"));
    EXPECT_FALSE(LetterMask("b"));
    EXPECT_FALSE(LetterMask(""));
}
