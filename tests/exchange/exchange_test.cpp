/*
 * Checks the exchange files that carry groups, codes and deposits to and from the register: how
 * their names are built from a folder and a process id, how each record becomes a fixed-column
 * line, and how a line is parsed back into a row. Parsing goes through readExchangeContent or
 * ReadExchangeFile, which hand each line to a record parser and turn a refused line into an
 * EZelnyError; the invalid helper rebuilds that error's text. DocFixture supplies the tables and
 * the model, and errorOf turns a thrown error into one comparable string.
 */
#include "support/DocFixture.h"
#include "common/Errors.h"
#include "exchange/ExchangeFiles.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h> // mkfifo
#endif

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

// Returns the message of an EZelnyError thrown by f, or an empty string when f returns normally,
// so each check compares a single string; an exception of any other type is not caught here and
// fails the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EZelnyError& e) {
        return e.what();
    }
    return "";
}

// Builds the exact message for a refused line: the line stands between two CR characters inside
// the fixed text, so an empty line gives two CRs with nothing between them.
std::string invalid(const std::string& line) {
    return "Niepoprawne dane w pliku wejściowym: \r" + line + "\rWczytywanie zostało przerwane";
}

} // namespace

TEST(ExchangeFileNames, CarryTheProcessIdAndFallBackToBareNames) {
    // The system's separator ends a folder given without one ("\\" on Windows).
    const std::string tmp = "/tmp" + std::string(1, static_cast<char>(fs::path::preferred_separator));
    // Process id 1234 is 0x4D2, written as eight uppercase hex digits, 000004D2, between the
    // zelny4- prefix and each file's own suffix.
    const auto n = makeExchangeFileNames("/tmp", 1234);
    EXPECT_EQ(n.groups, tmp + "zelny4-000004D2-grupy.txt");
    EXPECT_EQ(n.codes, tmp + "zelny4-000004D2-kody.txt");
    EXPECT_EQ(n.deposits, tmp + "zelny4-000004D2-kaucje.txt");
    // A folder that already ends in the separator gets no second one, so both spellings give the
    // same names.
    EXPECT_EQ(makeExchangeFileNames(tmp, 1234).groups, n.groups);
    EXPECT_EQ(makeExchangeFileNames("/tmp/", 1234).groups, "/tmp/zelny4-000004D2-grupy.txt");
    EXPECT_NE(makeExchangeFileNames("/tmp", 1235).groups, n.groups);
    EXPECT_EQ(makeExchangeFileNames("/tmp", 0xABCDEF12).codes, tmp + "zelny4-ABCDEF12-kody.txt");
    // One slash plus 128 letters is 129 characters, and with the separator the folder part is 130,
    // which still fits; 129 letters make 131, and the names fall back to the bare file names with
    // no folder.
    const std::string fits = "/" + std::string(128, 'd');    // 130 with the final separator
    const std::string tooLong = "/" + std::string(129, 'd'); // 131
    EXPECT_EQ(makeExchangeFileNames(fits + "/", 1).tempPrefix, fits + "/zelny4-00000001-");
    EXPECT_EQ(makeExchangeFileNames(tooLong, 1).groups, "grupy.txt");
    // An empty folder also gives the bare names and an empty temporary prefix; all() lists groups,
    // codes and deposits in that order.
    const auto bare = makeExchangeFileNames("", 1);
    EXPECT_EQ(bare.tempPrefix, "");
    EXPECT_EQ(bare.all(), (std::vector<std::string>{"grupy.txt", "kody.txt", "kaucje.txt"}));
    EXPECT_NE(systemExchangeFileNames().groups.find("zelny4-"), std::string::npos);
}

TEST(ExchangeFormat, GroupRecords) {
    // Each case gives a group's number, VAT letter, a flag text that adds 4 to the second
    // two-digit field (01 becomes 05 for +, 03 becomes 07 for -), the limit, the price text and
    // the name. The price is written with a point and two decimals, so 0,005 becomes 0.01. The
    // name is padded to 16 characters, and a null or empty name gives 16 spaces.
    struct Case {
        int numer;
        const char* vat;
        const char* sprz;
        int limit;
        const char* cena;
        const char* name;
        const char* line;
    } cases[] = {
        {1, "A", "0", 8, "0", "GRUPA 1", " 1,01, 8,00,     0.00,GRUPA 1         ,"},
        {30, "F", "1", 0, "999999,99", "Szesnaście znak.", "30,20, 0,04,999999.99,Szesnaście znak.,"},
        {9, "+", "0", 8, "1,5", "Kaucje, wydanie", " 9,40, 8,01,     1.50,Kaucje, wydanie ,"},
        {9, "+", "1", 8, "0", nullptr, " 9,40, 8,05,     0.00,                ,"},
        {10, "-", "0", 8, "0", "", "10,40, 8,03,     0.00,                ,"},
        {10, "-", "1", 8, "0", "", "10,40, 8,07,     0.00,                ,"},
        {2, "Z", "0", 1, "0,005", "x", " 2,40, 1,00,     0.01,x               ,"},
        {3, "G", "0", 1, "0", "x", " 3,40, 1,00,     0.00,x               ,"},
        {4, "?", "0", 1, "0", "x", " 4,40, 1,00,     0.00,x               ,"},
        {5, "B", "0", 1, "0", "x", " 5,02, 1,00,     0.00,x               ,"},
        {6, "E", "0", 1, "0", "x", " 6,10, 1,00,     0.00,x               ,"},
    };
    // Every case reuses one fixture: group() sets the current group record, and its line is
    // formatted straight after.
    DocFixture f({KindA235, 0, true});
    f.dm.setNumberFormat(NumberFormat::polish()); // the locale never reaches the file
    for (const auto& c : cases) {
        f.group(c.numer, c.name, c.vat, c.cena, c.sprz, c.limit);
        const std::string line = FormatGroupRecord(f.dm.MDGrupy);
        EXPECT_EQ(line, c.line);
        // Length is counted in UTF-8 characters, not bytes, so a 16-character name with Polish
        // letters still gives a 39-character line.
        EXPECT_EQ(utf8Length(line), 39u);
    }
}

TEST(ExchangeFormat, CodeDeleteAndDepositRecords) {
    DocFixture f;
    f.code(7, "Mleko 2%", 3, "12,5", "1");
    // Code lines hold the number in four columns, the group in two, the price-kind text 1 written
    // as 01, the price with a point, and the name padded to 16 characters.
    EXPECT_EQ(FormatCodeRecord(f.dm.MDKody), "   7, 3,01,    12.50,Mleko 2%        ,");
    // A delete line carries only the code number and two zero fields.
    EXPECT_EQ(FormatCodeDeleteRecord(f.dm.MDKody), "   7,00,00,");
    f.code(3500, "Coca-Cola 0,5 l", 30, "999999,99", "0");
    EXPECT_EQ(FormatCodeRecord(f.dm.MDKody), "3500,30,00,999999.99,Coca-Cola 0,5 l ,");
    f.deposit(50, "0,5");
    // A deposit line is the number and the price only; 0,5 is written 0.50.
    EXPECT_EQ(FormatDepositRecord(f.dm.MDKaucje), "  50,     0.50,");
    f.deposit(1, "999999,99");
    EXPECT_EQ(FormatDepositRecord(f.dm.MDKaucje), "   1,999999.99,");
}

TEST(ExchangeParse, GroupRecords) {
    // Four counters that follow the name column; the expected row shows them read as -1234.56,
    // 1.5, 0.1 and 0.
    const std::string counters = ",     -1234.56,    1.500,         0.10,    0.000,";
    // Each case gives the model, the line, and the row DocFixture::rows prints for the result:
    // number, name, VAT letter, price, flag, limit and the four counters, separated by |.
    struct Case {
        ModelConfig model;
        std::string line;
        const char* row; // nullptr: refused
    } cases[] = {
        {{KindA235, 0, true}, " 1,01, 8,00,    12.50,Ala             ,", "1|Ala|A|12.5|0|8|0|0|0|0"},
        {{KindA235, 0, true}, " 1,01, 8,00,    12.50,Ala             ", "1|Ala|A|12.5|0|8|0|0|0|0"}, // 38
        {{KindA235, 0, true}, " 2,03, 8,04,     0.00,Zupa, pomidor.  ,", "2|Zupa, pomidor.|?|0|1|8|0|0|0|0"},
        {{KindA235, 0, true}, " 3,40, 0,00,     1,00,x               ,", "3|x|Z|1|0|0|0|0|0|0"},
        {{KindA277, 0, true}, " 3,40, 0,00,     1,00,x               ,", "3|x|G|1|0|0|0|0|0|0"},
        {{KindA277, 0, true}, " 3,zz, 0,00,     1.00,x               ,", "3|x|G|1|0|0|0|0|0|0"},
        {{KindA235, 0, true}, " 9,04, 8,01,     1.00,x               ,", "9|x|+|1|0|8|0|0|0|0"},
        {{KindA235, 0, true}, "10,40, 8,07,     1.00,x               ,", "10|x|-|1|1|8|0|0|0|0"},
        {{KindA235, 0, true}, " 4,20, 8,0x,     1.00,x               ,", "4|x|F|1|0|8|0|0|0|0"},
        // Whatever stands in the decimal-point column is the decimal point.
        {{KindA235, 0, true}, " 6,01, 8,00,    12;50,x               ,", "6|x|A|12.5|0|8|0|0|0|0"},
        {{KindA235, 0, true},
         " 5,10, 8,00,999999.99,x               " + counters,
         "5|x|E|999999.99|0|8|-1234.56|1.5|0.1|0"},
        // Too short, empty, or out of range: the record is refused.
        {{KindA235, 0, true}, " 1,01, 8,00,    12.50,Ala            ", nullptr},
        {{KindA235, 0, true}, "", nullptr},
        {{KindA235, 0, true}, "31,01, 8,00,     1.00,x               ,", nullptr},
        {{KindA235, 0, true}, " 1,01, 9,00,     1.00,x               ,", nullptr},
        {{KindA235, 0, true}, " 1,01, 8,00,    -1.00,x               ,", nullptr},
        {{KindA235, 0, true},
         " 1,01, 8,00,     1.00,x               " + counters.substr(0, 20) + "abc" + counters.substr(23),
         nullptr},
    };
    // The same line can give different VAT letters by model: code 40 is read as Z on KindA235 and
    // as G on KindA277, and on KindA277 even the unreadable code zz gives G. The second two-digit
    // field decides + and - (01 and 07 here) whatever the VAT code, and a non-digit there gives
    // flag 0. A line missing only its final comma (38 characters) is taken; one character shorter
    // is refused.
    for (const auto& c : cases) {
        DocFixture f(c.model);
        Table& t = f.dm.MDGrupyWKasie;
        const std::string error = errorOf([&] {
            // The line gets a CRLF as it would have in a file; the lambda adds the profile that
            // ParseGroupRecord needs, since readExchangeContent passes only the table and the
            // line.
            readExchangeContent(c.line + "\r\n", f.dm, t,
                                [&](Table& tt, std::string_view l) { ParseGroupRecord(tt, l, f.profile); });
        });
        // A refused line leaves the table empty, so nothing of a partly read record stays behind;
        // number 31, limit 9, a negative price and letters in a counter are refused just as the
        // short and empty lines are.
        if (c.row) {
            EXPECT_EQ(error, "") << c.line;
            EXPECT_EQ(DocFixture::rows(t), std::vector<std::string>{c.row}) << c.line;
        } else {
            EXPECT_EQ(error, invalid(c.line)) << c.line;
            EXPECT_TRUE(t.isEmpty()) << c.line;
        }
        // Loading is cleared after a read, whether it ended with a row or with an error.
        EXPECT_FALSE(f.dm.Loading);
    }
}

TEST(ExchangeParse, CodeAndDepositRecords) {
    DocFixture f;
    const auto codes = [&](const std::string& line) {
        // Emptied before each read, so the rows checked come from that one line; the line is
        // passed with no line end, and a last line without one is still read.
        f.dm.MDKodyWKasie.clear();
        return errorOf([&] { readExchangeContent(line, f.dm, f.dm.MDKodyWKasie, ParseCodeRecord); });
    };
    EXPECT_EQ(codes("   7, 3,01,    12.50,Mleko, 2%       ,"), "");
    EXPECT_EQ(DocFixture::rows(f.dm.MDKodyWKasie), std::vector<std::string>{"7|Mleko, 2%|3|12.5|1|0|0"});
    // Here the price uses a comma as its decimal point and two counters follow the name; a
    // negative counter keeps its sign.
    EXPECT_EQ(codes("3500,30,00,999999,99,ab              ,     12345.67,   -2.250,"), "");
    EXPECT_EQ(DocFixture::rows(f.dm.MDKodyWKasie),
              std::vector<std::string>{"3500|ab|30|999999.99|0|12345.67|-2.25"});
    // Code lines need only 37 characters, one fewer than group lines, and the unreadable flag 0z
    // gives price kind 0; 36 characters are refused.
    EXPECT_EQ(codes("   8, 1,0z,     1.00,x               "), ""); // 37 characters
    EXPECT_EQ(f.dm.MDKodyWKasie.text("RodzajCeny"), "0");
    EXPECT_EQ(codes("   8, 1,00,     1.00,x              "), invalid("   8, 1,00,     1.00,x              "));
    // 3501 is refused while 3500 was accepted above, which sets the top code number for this
    // fixture's model.
    EXPECT_EQ(codes("3501, 1,00,     1.00,x               ,"),
              invalid("3501, 1,00,     1.00,x               ,"));

    const auto deposits = [&](const std::string& line) {
        f.dm.MDKaucjeWKasie.clear();
        return errorOf([&] { readExchangeContent(line, f.dm, f.dm.MDKaucjeWKasie, ParseDepositRecord); });
    };
    EXPECT_EQ(deposits("  50,     0.50,"), "");
    EXPECT_EQ(DocFixture::rows(f.dm.MDKaucjeWKasie), std::vector<std::string>{"50|0.5|0|0|0|0"});
    // A deposit line may carry four counters, and a comma works as the decimal point in them too.
    EXPECT_EQ(deposits("   1,     1.00,        10.00,    2.000,         5,00,    1,000,"), "");
    EXPECT_EQ(DocFixture::rows(f.dm.MDKaucjeWKasie), std::vector<std::string>{"1|1|10|2|5|1"});
    EXPECT_EQ(deposits("   1,     1.0"), invalid("   1,     1.0"));
    // Deposit number 51 is refused, while 50 was accepted above.
    EXPECT_EQ(deposits("  51,     1.00,"), invalid("  51,     1.00,"));
}

TEST(ExchangeFile, ReadKeepsRecordsBeforeABadLineAndRestoresTheCursor) {
    const fs::path dir = scratchFolder("exchange");
    DocFixture f;
    Table& t = f.dm.MDKodyWKasie;
    // A record already in the table before the read; the read appends after it.
    t.append();
    t.setInteger("Numer", 99);
    t.setInteger("Grupa", 1);
    t.post();
    const std::string path = (dir / "kody.txt").string();
    // The file holds CP1250 bytes, and the name must come back as the UTF-8 text Żółw.
    writeBytes(
        path,
        toCp1250("   1, 1,00,     1.00,Żółw            ,\r\n   2, 1,00,     1.00,b               ,\r\n"));
    ReadExchangeFile(path, f.dm, t, ParseCodeRecord);
    // Two records read plus the one already there, and the cursor is back on record 99 although
    // the read appended after it.
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.asInteger("Numer"), 99); // the record current before
    EXPECT_EQ(t.textAt(1, "Nazwa"), "Żółw");

    t.clear();
    // An empty line between two good ones: the first record is kept, the third is never read, and
    // the error names the empty line.
    writeBytes(path,
               "   1, 1,00,     1.00,a               ,\r\n\r\n   3, 1,00,     1.00,c               ,\r\n");
    EXPECT_EQ(errorOf([&] { ReadExchangeFile(path, f.dm, t, ParseCodeRecord); }), invalid(""));
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_FALSE(f.dm.Loading);
    // Browse state shows that no record is left half appended after the refusal.
    EXPECT_EQ(t.state(), TableState::Browse);

    // Lines ended by CR alone are lines too; a NUL in a refused line is shown.
    t.clear();
    writeBytes(path, "   1, 1,00,     1.00,a               ,\r   2, 1,00,     1.00,b               ,\r");
    ReadExchangeFile(path, f.dm, t, ParseCodeRecord);
    EXPECT_EQ(t.recordCount(), 2);
    // The explicit length 40 keeps the NUL and the bytes after it inside the string; the message
    // shows the NUL as the visible ␀ sign.
    writeBytes(path, std::string("   3, 1,00,     1.0\0,c               ,\r\n", 40));
    EXPECT_EQ(errorOf([&] { ReadExchangeFile(path, f.dm, t, ParseCodeRecord); }),
              invalid("   3, 1,00,     1.0␀,c               ,"));

    // A name in the list with no file behind it is passed over without an error, and the file that
    // exists is removed.
    DeleteExchangeFiles({path, (dir / "brak.txt").string()});
    EXPECT_FALSE(fs::exists(path));
    // Reading a file that is gone throws EZelnyFileError, not the invalid-data error.
    EXPECT_THROW(ReadExchangeFile(path, f.dm, t, ParseCodeRecord), EZelnyFileError);
    fs::remove_all(dir);
}

TEST(ExchangeFile, WriteAllOrTheSelectionInCodePage1250) {
    const fs::path dir = scratchFolder("write");
    DocFixture f;
    // Three codes, the second with Polish letters, to check the CP1250 output.
    for (int n : {1, 2, 3})
        f.code(n, n == 2 ? "Żółw" : "k", 1, "1");
    f.dm.MDKody.moveTo(1);
    const std::string path = (dir / "kody.txt").string();
    // With no selection every record is written in table order, each line ended by CRLF, and the
    // record current beforehand is current again afterwards.
    WriteExchangeFile(path, f.dm.MDKody, nullptr, FormatCodeDeleteRecord);
    EXPECT_EQ(readBytes(path), "   1,00,00,\r\n   2,00,00,\r\n   3,00,00,\r\n");
    EXPECT_EQ(f.dm.MDKody.currentRow(), 1);

    // Bookmarks are taken in the order 3, 1, 2, and code 1's record is then removed, so its
    // bookmark is skipped and the file holds code 3 then code 2: selection order, not table order.
    std::vector<Bookmark> selection{f.dm.MDKody.bookmarkAt(2), f.dm.MDKody.bookmarkAt(0),
                                    f.dm.MDKody.bookmarkAt(1)};
    f.dm.MDKody.moveTo(0);
    f.dm.MDKody.remove();
    WriteExchangeFile(path, f.dm.MDKody, &selection, FormatCodeRecord);
    EXPECT_EQ(readBytes(path), "   3, 1,00,     1.00,k               ,\r\n" +
                                   toCp1250("   2, 1,00,     1.00,Żółw            ,\r\n"));
    EXPECT_EQ(f.dm.MDKody.asInteger("Numer"), 2);
    // A folder that does not exist makes the write throw EZelnyFileError.
    EXPECT_THROW(WriteExchangeFile((dir / "x" / "y.txt").string(), f.dm.MDKody, nullptr, FormatCodeRecord),
                 EZelnyFileError);
#ifndef _WIN32 // Windows keeps no pipes in its file system
    // Never over something that is not a regular file.
    ASSERT_EQ(mkfifo((dir / "kolejka").c_str(), 0600), 0);
    // The write is refused with this message, and, as the next check shows, the pipe stays in
    // place rather than being replaced.
    EXPECT_EQ(errorOf([&] { WriteExchangeFile((dir / "kolejka").string(), f.dm.MDKody, nullptr, FormatCodeRecord); }),
              "Nie można zapisać pliku \"" + (dir / "kolejka").string() + "\": to nie jest zwykły plik.");
    EXPECT_TRUE(fs::is_fifo(dir / "kolejka"));
#endif
    // The scratch folder and everything written into it are removed at the end.
    fs::remove_all(dir);
}
