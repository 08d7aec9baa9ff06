/*
 * Exercises the document text format end to end through DocFixture. saveContent writes the chosen
 * sections, each as a bracketed header with a column list followed by fixed-width records.
 * scanContent reports which known sections a text holds, and loadContent parses the headers, fills
 * the group, code and deposit tables and restores the cursor. The tests pin down column positions,
 * number formats, the section choice and delete-first flag, and the exact wording of the
 * damaged-file and invalid-data messages. They also require that a failed load never leaves the
 * Loading flag set or a half-posted record behind.
 */
#include "support/DocFixture.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

using namespace zelny;
using namespace zelny::test;

namespace {

// Each entry is name=position,width with positions counted from 1: Numer=1,2 takes columns 1–2 and
// Nazwa=4,16 columns 4–19, leaving column 3 for the comma between them; every entry here ends in a
// semicolon, which the corrupt-header cases below depart from one way at a time.
const std::string groupsHeader =
    "[Grupy] Numer=1,2;Nazwa=4,16;VAT=21,1;Cena=23,9;RodzajSprz=33,2;Limit=36,1;LDW=38,13;"
    "LDI=52,9;LOW=62,13;LOI=76,9;";
const std::string codesHeader =
    "[Kody] Numer=1,4;Nazwa=6,16;Grupa=23,2;Cena=26,9;RodzajCeny=36,2;LDW=39,13;LDI=53,9;";
const std::string depositsHeader = "[Kaucje] Numer=1,2;Cena=4,9;LDWw=14,13;LDIw=28,9;LDWz=38,13;LDIz=52,9;";

// Runs f and returns the text of an EZelnyError it throws, or an empty string when it returns
// normally; any other exception passes through and fails the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EZelnyError& e) {
        return e.what();
    }
    return "";
}

} // namespace

// Worked layout: the group line puts " 1" in columns 1–2, the name padded to 16 characters, VAT
// "A" at column 21 and the price "    12,50" in the nine columns from 23; amounts carry two
// decimals and the LDI/LOI fields three, as "2,25" becoming "    2,250" shows.
TEST(Document, HeaderAndRecordLinesAreFixedColumnsInCodePage1250) {
    DocFixture f;
    f.group(1, "Żółć", "A", "12,5", "1", 3);
    f.dm.MDGrupy.edit();
    // The minus sign of "-1234,5" is kept inside the 13-column field as "     -1234,50".
    f.dm.MDGrupy.setText("LDW", "-1234,5");
    f.dm.MDGrupy.setText("LOI", "2,25");
    f.dm.MDGrupy.post();
    f.code(3500, "Coca-Cola 0,5 l", 30, "999999,99", "1");
    // A code with no name is written as sixteen blanks, and the last argument "1" or "0" appears
    // in the line as "Wp" or "Pr"; 999999,99 fills the nine-column price exactly.
    f.code(7, nullptr, 1, "0");
    f.deposit(50, "0,5");
    EXPECT_EQ(
        f.doc.saveContent(SectionGroups | SectionCodes | SectionDeposits),
        document({groupsHeader,
                  " 1,Żółć            ,A,    12,50,Na,3,     -1234,50,    0,000,         0,00,    2,250,",
                  codesHeader, "3500,Coca-Cola 0,5 l ,30,999999,99,Wp,         0,00,    0,000,",
                  "   7,                , 1,     0,00,Pr,         0,00,    0,000,", depositsHeader,
                  "50,     0,50,         0,00,    0,000,         0,00,    0,000,"}));
    // With only one section chosen its header is the first line; an empty choice gives no text at
    // all, not even a line end.
    EXPECT_EQ(f.doc.saveContent(SectionCodes).substr(0, 6), "[Kody]");
    EXPECT_EQ(f.doc.saveContent(0), "");
}

TEST(Document, RoundTripKeepsValuesAndZeroesCounters) {
    // Each pair is the decimal separator of the saving and of the loading fixture, so a file
    // written with either separator must read back under the other or under the same one.
    for (const auto& [writer, reader] : {std::pair{',', '.'}, std::pair{'.', ','}, std::pair{',', ','}}) {
        DocFixture src({KindA275, 0, true}, writer);
        src.group(1, "Ala ma kota", "Z", "999999,99", "1", 0);
        src.group(30, "GRUPA 30", "B", "0");
        src.dm.MDGrupy.edit();
        src.dm.MDGrupy.setText("LOW", "5"); // counters are not read back
        src.dm.MDGrupy.post();
        src.code(1, "Ąę,;", 2, "0,01", "1");
        // Leading blanks of a name survive the round trip while trailing ones are dropped ("  x"
        // in the expected rows); the name with a comma and a semicolon survives because fields are
        // cut by column, not by separator.
        src.code(3500, "  x  ", 30, "1234,56", "0");
        src.deposit(1, "0,3");
        // 7 selects all three sections, the same value scanContent reports for a text holding all
        // three headers.
        const std::string content = src.doc.saveContent(7);

        DocFixture dst({KindA275, 0, true}, reader);
        dst.doc.loadContent(content, "x.ZTX", 7, true);
        // The counter fields come back as zero, and group 30's unset fields show the fixture
        // defaults 0 and limit 8.
        EXPECT_EQ(DocFixture::rows(dst.dm.MDGrupy),
                  (std::vector<std::string>{"1|Ala ma kota|Z|999999.99|1|0|0|0|0|0",
                                            "30|GRUPA 30|B|0|0|8|0|0|0|0"}));
        EXPECT_EQ(DocFixture::rows(dst.dm.MDKody),
                  (std::vector<std::string>{"1|Ąę,;|2|0.01|1|0|0", "3500|  x|30|1234.56|0|0|0"}));
        EXPECT_EQ(DocFixture::rows(dst.dm.MDKaucje), (std::vector<std::string>{"1|0.3|0|0|0|0"}));
        // After loading, the Loading flag is cleared and the code table's cursor stands on the
        // first row.
        EXPECT_FALSE(dst.dm.Loading);
        EXPECT_EQ(dst.dm.MDKody.currentRow(), 0);
    }
}

TEST(Document, ScanFindsKnownSectionsExactlyAndRefusesBrokenBrackets) {
    DocFixture f; // ER-A275P with deposits
    const std::string body = " 1,A               ,A,     0,00,No,8,";
    // A section counts only when its line starts with the exact bracketed name: "[grupy]" and
    // "x[Grupy]" do not count, text after the bracket as in "[Kaucje]xyz" is allowed, and unknown
    // names such as "[Towary]" or "[G]" are passed over; an empty name or a missing closing
    // bracket makes the whole text damaged, even after records.
    struct Case {
        std::vector<std::string> lines;
        int set; // -1: corrupt
    } cases[] = {
        {{groupsHeader, body, codesHeader, depositsHeader}, 7},
        {{"[grupy] x", "[Towary]", "[Kody]"}, SectionCodes},
        {{"text", "x[Grupy]", "[Kaucje]xyz"}, SectionDeposits},
        {{}, 0},
        {{"[]"}, -1},
        {{"[Grupy"}, -1},
        {{body, "[Kody]", "[]"}, -1},
        {{"[G]"}, 0},
    };
    for (const auto& c : cases) {
        std::string content;
        for (const auto& l : c.lines)
            content += l + "\r\n";
        // When scanContent throws, the expectation inside the lambda never runs, so the thrown
        // message is compared on its own afterwards; a case with set -1 must give the damaged-file
        // message naming the file.
        const std::string error = errorOf([&] { EXPECT_EQ(f.doc.scanContent(content, "dok.ZTX"), c.set); });
        EXPECT_EQ(error, c.set < 0 ? "Plik \"dok.ZTX\" jest uszkodzony." : "") << content;
    }
    // On this model the deposit header is not counted, so a text holding only it scans as empty
    // and one with groups and deposits scans as groups alone.
    DocFixture noTable({KindA235, 0, true}); // deposits as groups 9 and 10
    EXPECT_EQ(noTable.doc.scanContent(document({depositsHeader, "1, 1,"}), "k.ZTX"), 0);
    EXPECT_EQ(noTable.doc.scanContent(document({groupsHeader, depositsHeader}), "k.ZTX"), SectionGroups);
}

TEST(Document, CorruptColumnListsAndSectionLines) {
    const std::string record = " 1,A               ,A,     0,00,No,8,";
    const char* headers[] = {
        "[Grupy] Numer=1,2",   // text after the last ";"
        "[Grupy] Numer=1,2; ", // even blanks
        "[Grupy] Nu=1;",       // an entry shorter than five characters
        "[Grupy] =1,22;",      // no name
        "[Grupy] Numer12;",    // no "="
        "[Grupy] Numer=,2;",   // no position
        "[Grupy] Numer=12;",   // no ","
        "[Grupy] Numer=x,2;",  // not a number
        "[Grupy] Numer=1,2x;", //
        "[Grupy] Numer=0,2;",  // positions and widths start at 1
        "[Grupy] Numer=1,0;",  //
        "[]",                  //
        "[Grupy",              //
    };
    // Every header variant must be refused before anything is deleted: the group added beforehand
    // survives, so the column list is checked before the table is emptied.
    for (const char* header : headers) {
        DocFixture f;
        f.group(5, "stara", "A", "1");
        const std::string error = errorOf([&] {
            f.doc.loadContent(document({header, record}), "zly.ZTX", 7, true);
        });
        EXPECT_EQ(error, "Plik \"zly.ZTX\" jest uszkodzony.") << header;
        EXPECT_EQ(f.dm.MDGrupy.recordCount(), 1) << header; // nothing emptied
        EXPECT_FALSE(f.dm.Loading);
    }
    // Entries of fields the table lacks are skipped unread.
    DocFixture f;
    // The record "   7" fills only Numer; every other code field takes its default, as the
    // expected row shows.
    f.doc.loadContent(document({"[Kody] Stare=abc;Numer=1,4;  Zle=;", "   7"}), "x", 7, true);
    EXPECT_EQ(DocFixture::rows(f.dm.MDKody), (std::vector<std::string>{"7||1|0|1|0|0"}));
}

TEST(Document, ColumnsInAnotherOrderUnknownOrMissing) {
    DocFixture f;
    // Columns may come in any order and unknown ones such as Stara are skipped; Nazwa reaches past
    // the line's end yet still reads "Mleko 2%", and the price written as "12.5" with a dot is
    // accepted.
    f.doc.loadContent(document({"[Kody] Cena=1,9;Stara=11,3;Numer=15,4;Grupa=20,2;Nazwa=23,16;",
                                "     12.5,xyz,  17, 3,Mleko 2%"}),
                      "x", 7, true);
    // Without a RodzajCeny column the default "W" gives "1".
    EXPECT_EQ(DocFixture::rows(f.dm.MDKody), (std::vector<std::string>{"17|Mleko 2%|3|12.5|1|0|0"}));
    EXPECT_EQ(f.dm.MDKody.displayText("RodzajCeny"), "Wprowadz.");

    // Without RodzajSprz the default "0" is no valid input.
    DocFixture g;
    // A missing column whose default is not valid input stops the load with the invalid-data
    // message, which places the offending line between two carriage returns.
    EXPECT_EQ(errorOf([&] {
                  g.doc.loadContent(
                      document({"[Grupy] Nazwa=1,16;Numer=18,2;VAT=21,1;", "Druga           , 2,A,"}), "x", 7,
                      true);
              }),
              "Niepoprawne dane w pliku wejściowym: \rDruga           , 2,A,\rWczytywanie zostało przerwane");
}

TEST(Document, AnInvalidValueStopsTheLoadAndKeepsWhatWasRead) {
    DocFixture f({KindA277, 0, false});
    f.code(99, "stary", 1, "1");
    const std::string bad = " 3,Trzecia         ,Q,     1,00,No,8,";
    // The codes section comes first and is read completely; reading groups then stops at the bad
    // line, so group 1 stays, the line with VAT "Q" raises the error and group 4 is never read.
    const std::string content =
        document({codesHeader, "  10,Kod             , 1,     1,00,Pr,", groupsHeader,
                  " 1,Pierwsza        ,+,     1,00,No,8,", bad, " 4,Czwarta         ,A,     1,00,No,8,"});
    const std::string error = errorOf([&] { f.doc.loadContent(content, "x", 7, true); });
    EXPECT_EQ(error, "Niepoprawne dane w pliku wejściowym: \r" + bad + "\rWczytywanie zostało przerwane");
    EXPECT_FALSE(f.dm.Loading);
    EXPECT_EQ(f.dm.MDKody.recordCount(), 1); // emptied first, then read
    // "+" without deposit groups becomes "Z", which this model then refuses.
    EXPECT_EQ(DocFixture::rows(f.dm.MDGrupy), (std::vector<std::string>{"1|Pierwsza|Z|1|0|8|0|0|0|0"}));
    // The kept group fails the record check with RowColour::Error, and the table is back in
    // Browse, so no edit was left open.
    EXPECT_EQ(f.dm.CheckGroupRecord(false), RowColour::Error);
    EXPECT_EQ(f.dm.MDGrupy.state(), TableState::Browse);

    struct Case {
        const char* line;
    } values[] = {{" 3,A               ,A,1000000,0,No,8,"}, {" 3,A               ,A,     1,00,No,9,"},
                  {"31,A               ,A,     1,00,No,8,"}, {" 3,A               ,A,     1,00,X ,8,"},
                  {" 3,A               ,A,    -1,00,No,8,"}, {" 3,A               ,A,   1,2,3,No,8,"},
                  {"x3,A               ,A,     1,00,No,8,"}};
    // Each line differs from an accepted group line in one field: a price too wide, limit 9,
    // number 31, RodzajSprz "X ", a negative price, a price with extra commas, or a number with a
    // letter; every one is refused and the table is left empty.
    for (const auto& c : values) {
        DocFixture g;
        EXPECT_EQ(errorOf([&] {
                      g.doc.loadContent(document({groupsHeader, c.line}), "x", 1, true);
                  }),
                  "Niepoprawne dane w pliku wejściowym: \r" + std::string(c.line) +
                      "\rWczytywanie zostało przerwane");
        EXPECT_TRUE(g.dm.MDGrupy.isEmpty());
    }
}

TEST(Document, AShortLineLeavesNoIncompleteRecord) {
    DocFixture f;
    // The VAT column lies beyond the line's end: VAT stays empty and the post
    // is refused with the table layer's message.
    EXPECT_EQ(errorOf([&] {
                  f.doc.loadContent(document({groupsHeader, " 5,Krótka"}), "x", 1, true);
              }),
              "Pole \"VAT\" musi posiadać wartość");
    // Even a refused post leaves no record behind and returns the table to Browse.
    EXPECT_TRUE(f.dm.MDGrupy.isEmpty());
    EXPECT_EQ(f.dm.MDGrupy.state(), TableState::Browse);
    EXPECT_FALSE(f.dm.Loading);
}

TEST(Document, SectionChoiceDeleteFirstAndTheCursor) {
    DocFixture f;
    f.code(5, "pięć", 1, "1");
    f.code(6, "sześć", 1, "1");
    // The cursor is put on the second code, number 6, before loading.
    f.dm.MDKody.moveTo(1);
    const std::string content = document({groupsHeader, " 1,G               ,A,     0,00,No,8,", codesHeader,
                                          "   8,osiem           , 1,"
                                          "     0,00,Pr,"});
    // Loading only codes without delete-first adds code 8 to the two existing ones and ignores the
    // groups section.
    f.doc.loadContent(content, "x", SectionCodes, false);
    EXPECT_TRUE(f.dm.MDGrupy.isEmpty()); // not chosen
    EXPECT_EQ(f.dm.MDKody.recordCount(), 3);
    EXPECT_EQ(f.dm.MDKody.asInteger("Numer"), 6); // back on the record that was current
    // With all sections and delete-first, codes are emptied before reading, the cursor returns to
    // the first row, and groups are now read.
    f.doc.loadContent(content, "x", 7, true);
    EXPECT_EQ(f.dm.MDKody.recordCount(), 1);
    EXPECT_EQ(f.dm.MDKody.currentRow(), 0);
    EXPECT_EQ(f.dm.MDGrupy.recordCount(), 1);
}

TEST(Document, AHeaderOnTheLastLineIsNotRead) {
    DocFixture f;
    f.code(5, "pięć", 1, "1");
    // A header on the last line has no record after it and does not count, so the codes table is
    // not emptied and keeps its record.
    f.doc.loadContent(document({groupsHeader, codesHeader}), "x", 7, true);
    EXPECT_EQ(f.dm.MDKody.recordCount(), 1);
    // Here the codes header is followed by an empty line and an unknown section, so the section
    // counts: the table is emptied and nothing is added.
    f.doc.loadContent(document({codesHeader, "", "[Inna]"}), "x", 7, true);
    EXPECT_TRUE(f.dm.MDKody.isEmpty());
    // Empty content loads nothing and raises nothing; lines without an exact known header above
    // them are never read as records.
    f.doc.loadContent("", "x", 7, true);
    f.doc.loadContent(document({" 1,abc", "[Towary] x", "[grupy]"}), "x", 7, true);
    EXPECT_TRUE(f.dm.MDGrupy.isEmpty());
}

TEST(Document, BareLineFeedsAndAMissingLastLineEndAreRead) {
    DocFixture f;
    // Lines ending in a bare line feed, and a last line with no line end, are both read.
    f.doc.loadContent(codesHeader +
                          "\n   1,a               , 1,     1,00,Pr,\n   2,b               , 1,     1,00,Pr,",
                      "x", 7, true);
    EXPECT_EQ(f.dm.MDKody.recordCount(), 2);
}

TEST(Document, OldMacintoshLineEndsAreLineEnds) {
    DocFixture f;
    // A lone carriage return also ends a line, both when scanning and when loading.
    const std::string content = toCp1250(codesHeader) + "\r   1,a               , 1,     1,00,Pr,\r" +
                                "   2,b               , 1,     1,00,Pr,\r";
    EXPECT_EQ(f.doc.scanContent(content, "x"), SectionCodes);
    f.doc.loadContent(content, "x", 7, true);
    EXPECT_EQ(DocFixture::rows(f.dm.MDKody),
              (std::vector<std::string>{"1|a|1|1|0|0|0", "2|b|1|1|0|0|0"}));
}

TEST(Document, ANulInARefusedLineIsShownAndTheMessageStaysWhole) {
    DocFixture f;
    // The NUL byte inside the name is shown as the visible ␀ sign in the message, and the text
    // after it is kept.
    const std::string line = std::string(" 1,A") + '\0' + "              ,A,     x,00,No,8,";
    const std::string error = errorOf([&] { f.doc.loadContent(document({groupsHeader, line}), "x", 7, true); });
    EXPECT_EQ(error, "Niepoprawne dane w pliku wejściowym: \r 1,A␀              ,A,     x,00,No,8,"
                     "\rWczytywanie zostało przerwane");
}

// A section met a second time would silently replace the first one's
// records: the file is damaged and nothing is loaded from it.
TEST(Document, ARepeatedSectionIsADamagedFileAndNothingIsLoaded) {
    const std::string group = " 1,A               ,A,     1,00,No,8,";
    const std::string code = "   1,a               , 1,     1,00,Pr,";
    const std::string repeated = "Plik \"dok.ZTX\" jest uszkodzony.\rSekcja [Grupy] występuje w nim więcej niż raz.";
    const std::vector<std::string> files[] = {
        {groupsHeader, group, groupsHeader, " 2,B               ,A,     1,00,No,8,"},
        {codesHeader, code, groupsHeader, group, "[Grupy] Numer=1,2;", " 3"},
        {groupsHeader, group, codesHeader, code, groupsHeader}, // even as the last line
    };
    for (const auto& lines : files) {
        std::string content;
        for (const auto& l : lines)
            content += toCp1250(l) + "\r\n";
        DocFixture f;
        f.code(9, "stary", 1, "1");
        EXPECT_EQ(errorOf([&] { f.doc.scanContent(content, "dok.ZTX"); }), repeated);
        // Load refuses too, although only codes are chosen and the repeat is of groups; the old
        // code record stays and groups stay empty, so the check runs before any table is changed.
        EXPECT_EQ(errorOf([&] { f.doc.loadContent(content, "dok.ZTX", SectionCodes, true); }), repeated);
        EXPECT_EQ(DocFixture::rows(f.dm.MDKody), (std::vector<std::string>{"9|stary|1|1|0|0|0"}));
        EXPECT_TRUE(f.dm.MDGrupy.isEmpty());
        EXPECT_FALSE(f.dm.Loading);
    }
    // Unknown sections may repeat: they are never read.
    DocFixture f;
    EXPECT_EQ(f.doc.scanContent(document({"[Towary]", "[Towary]", codesHeader}), "x"), SectionCodes);
}
