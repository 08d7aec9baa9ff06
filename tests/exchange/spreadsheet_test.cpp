// Spreadsheets: CSV and XLSX written and read back, the dialects people's
// files come in, the header rules and the report of bad rows.
#include "common/Errors.h"
#include "exchange/CsvReader.h"
#include "exchange/CsvWriter.h"
#include "exchange/SheetColumns.h"
#include "exchange/SpreadsheetExport.h"
#include "exchange/SpreadsheetImport.h"
#include "exchange/XlsxReader.h"
#include "support/DocFixture.h"
#include "support/FakeDialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

using namespace zelny;
using namespace zelny::test;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// Each test works in its own scratch folder, named after the running test, so files written by one
// test never meet another's; TearDown removes the folder after every test, also after a failed
// assertion.
class Sheets : public testing::Test {
protected:
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    void TearDown() override { fs::remove_all(dir); }
    // Full path of a file inside this test's folder, as the string that ExportTable and
    // readSheetFile take.
    std::string file(const char* name) const { return (dir / name).string(); }
};

// A sheet from rows of texts, the first one the header.
Sheet textSheet(std::initializer_list<std::initializer_list<const char*>> rows) {
    // Rows are numbered from 1 as a spreadsheet numbers them, so the header is row 1 and the first
    // data row is row 2, the number the import's problem report quotes; every cell is made text,
    // as a CSV reader would give it.
    Sheet sheet;
    int number = 1;
    for (const auto& r : rows) {
        SheetRow row{number++, {}};
        for (const char* c : r)
            row.cells.push_back(SheetCell::makeText(c));
        sheet.push_back(row);
    }
    return sheet;
}

// Only the text of each cell is kept, so comparisons ignore whether a cell was read as a number or
// as text.
std::vector<std::string> texts(const SheetRow& row) {
    std::vector<std::string> out;
    for (const SheetCell& c : row.cells)
        out.push_back(c.text);
    return out;
}

// Every table filled with what a round trip must keep: Polish names, the
// smallest and largest prices, negative counters, both choices.
void fillAll(DocFixture& f) {
    // Group 2's name holds the CSV separator and quotes, group 30 is given a null name, and code
    // 17's name starts and ends with a space, so the writers' quoting and the readers' handling of
    // spaces are both exercised.
    f.group(1, "Pieczywo świeże", "A", "0,01", "0");
    f.group(2, "Nabiał; \"eko\"", "Z", "999999,99", "1", 0);
    f.group(30, nullptr, "B", "12,5");
    f.code(1, "Chleb żytni", 1, "3,49", "0");
    f.code(3500, "ŻÓŁĆ gęślą", 30, "999999,99", "1");
    f.code(17, " spacja ", 2, "0,01");
    f.deposit(1, "0,50");
    f.deposit(50, "999999,99");
    // These fields are set through the table's own edit, setText and post calls on the record that
    // first() or last() selects; negative and three-decimal values check that the counters keep
    // their sign and precision through the round trip.
    Table& g = f.dm.MDGrupy;
    g.first();
    g.edit();
    g.setText("LDW", "-1234,56");
    g.setText("LDI", "-2,125");
    g.setText("LOW", "0,01");
    g.setText("LOI", "1000000");
    g.post();
    Table& k = f.dm.MDKody;
    k.last();
    k.edit();
    k.setText("LDW", "-0,5");
    k.setText("LDI", "3,333");
    k.post();
    Table& d = f.dm.MDKaucje;
    d.first();
    d.edit();
    d.setText("LDWw", "-7,5");
    d.setText("LDIw", "-3");
    d.setText("LDWz", "99,99");
    d.setText("LDIz", "0,001");
    d.post();
}

// Each record as one string; the expectations below show its form, fields joined by '|' and
// numbers written with a dot, such as "7|Masło|3|2.5|1|-1|2".
std::vector<std::string> valuesOf(const Table& t) {
    return DocFixture::rows(t);
}

} // namespace

// --- round trips ---

class RoundTrip : public Sheets, public testing::WithParamInterface<const char*> {};

// For each of the three tables (0 groups, 1 codes, 2 deposits), the table is exported with its
// counters, read back from the file and imported in Replace mode into a fresh document, and the
// records must match value for value.
TEST_P(RoundTrip, EveryTableComesBackIdentical) {
    DocFixture source;
    fillAll(source);
    for (int index = 0; index < 3; ++index) {
        Table& table = *source.dm.TableByIndex(index);
        // The ".XLSX" parameter is upper case, so the round trip also shows that the format is
        // picked from the extension whatever its case.
        const std::string name = file((tableWord(index) + GetParam()).c_str());
        ExportTable(table, index, name, true);

        DocFixture target;
        target.code(9, "do usunięcia", 1, "1"); // replace empties the table first
        const ImportResult r =
            ImportSheet(target.dm, index, readSheetFile(name), {ImportMode::Replace, false});
        // front() is reached only when problems is not empty, because gtest evaluates a streamed
        // message only when the expectation fails.
        EXPECT_TRUE(r.problems.empty()) << problemLine(r.problems.front());
        EXPECT_TRUE(r.unknownColumns.empty());
        EXPECT_EQ(valuesOf(*target.dm.TableByIndex(index)), valuesOf(table)) << tableWord(index);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, testing::Values(".csv", ".XLSX"));

// The exact bytes: a UTF-8 byte order mark, semicolons, CRLF line ends, decimal commas with two
// places (1234,5 becomes 1234,50), a choice written as its title, and a field quoted, with its
// quotes doubled, when it holds the separator, a quote or a leading space.
TEST_F(Sheets, CsvIsWrittenAsPolishSpreadsheetsOpenIt) {
    DocFixture f;
    f.group(1, "Nabiał; \"eko\"", "A", "1234,5");
    f.group(2, " Chleb", "Z", "0,01", "1", 0);
    const std::string name = file("g.csv");
    ExportTable(f.dm.MDGrupy, 0, name, false);
    EXPECT_EQ(readBytes(name), "\xEF\xBB\xBF"
                               "Numer;Nazwa;VAT;Cena;Rodzaj Sprz.;Limit\r\n"
                               "1;\"Nabiał; \"\"eko\"\"\";A;1234,50;Normalna;8\r\n"
                               "2;\" Chleb\";Z;0,01;Natychmiast.;0\r\n");
}

// Row 0 is the header and row 1 the first record; the counter columns come only with true, and a
// deposit whose counters were never set shows them as 0.
TEST_F(Sheets, CountersAreWrittenOnlyWhenAsked) {
    DocFixture f;
    f.deposit(3, "1");
    EXPECT_THAT(texts(tableSheet(f.dm.MDKaucje, false)[0]), ElementsAre("Numer", "Cena"));
    EXPECT_THAT(texts(tableSheet(f.dm.MDKaucje, true)[0]),
                ElementsAre("Numer", "Cena", "Wartość wyd.", "Ilość wyd.", "Wartość zwr.", "Ilość zwr."));
    EXPECT_THAT(texts(tableSheet(f.dm.MDKaucje, true)[1]), ElementsAre("3", "1", "0", "0", "0", "0"));
}

// The parts of an .xlsx file, to look at what the library wrote.
std::string xlsxPart(const std::string& fileName, const char* part) {
    // Opens the .xlsx as a zip archive, read-only, and returns one entry's bytes, or an empty
    // string when the archive cannot be opened or has no such entry, so the find checks then fail
    // instead of the test crashing.
    int error = 0;
    zip_t* z = zip_open(fileName.c_str(), ZIP_RDONLY, &error);
    if (!z) return {};
    zip_stat_t st;
    std::string bytes;
    if (zip_stat(z, part, 0, &st) == 0) {
        zip_file_t* f = zip_fopen(z, part, 0);
        // st.size is the entry's uncompressed size, so the buffer holds the whole part after one
        // zip_fread.
        bytes.resize(st.size);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
    }
    // zip_discard closes the archive without writing anything back.
    zip_discard(z);
    return bytes;
}

// The export is read back with the program's own XLSX reader, then the raw XML parts are searched
// for the formats the writer is expected to set.
TEST_F(Sheets, XlsxHoldsNumbersAsNumbersUnderABoldFrozenHeader) {
    DocFixture f;
    f.code(12, "007", 3, "2,5");
    const std::string name = file("k.xlsx");
    ExportTable(f.dm.MDKody, 1, name, true);
    const Sheet sheet = readXlsx(readBytes(name), name);
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_THAT(texts(sheet[0]), ElementsAre("Numer", "Nazwa", "Grupa", "Cena", "Rodzaj Ceny",
                                             "Wartość sprz.", "Ilość sprz."));
    const auto& cells = sheet[1].cells;
    EXPECT_EQ(cells[0].kind, SheetCell::Kind::Number);
    EXPECT_EQ(cells[1].kind, SheetCell::Kind::Text); // a name of digits stays text
    EXPECT_EQ(cells[1].text, "007");
    EXPECT_EQ(cells[3].kind, SheetCell::Kind::Number);
    // A number cell comes back with a dot in its text, so the "2,5" given to the fixture reads as
    // "2.5".
    EXPECT_EQ(cells[3].text, "2.5");
    EXPECT_EQ(cells[4].text, "Program.");

    // Two number formats, with two and three decimal places, and a bold font must be among the
    // styles.
    const std::string styles = xlsxPart(name, "xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"#,##0.00\""), std::string::npos);
    EXPECT_NE(styles.find("formatCode=\"#,##0.000\""), std::string::npos);
    EXPECT_NE(styles.find("<b/>"), std::string::npos);
    const std::string ws = xlsxPart(name, "xl/worksheets/sheet1.xml");
    // The worksheet must have a frozen pane and a width entry for column 2, and the workbook must
    // name its sheet Kody.
    EXPECT_NE(ws.find("state=\"frozen\""), std::string::npos);
    EXPECT_NE(ws.find("<col min=\"2\" max=\"2\""), std::string::npos);
    EXPECT_NE(xlsxPart(name, "xl/workbook.xml").find("name=\"Kody\""), std::string::npos);
}

TEST_F(Sheets, AFailedExportLeavesTheOldFileAndRefusesOtherExtensions) {
    DocFixture f;
    f.group(1, "A", "A", "1");
    const std::string name = file("g.csv");
    writeBytes(name, "stare");
    // The folder is left readable but not writable, so creating any file in it fails.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(dir.c_str(), W_OK) != 0) { // root writes anyway
        // Both formats must throw EZelnyFileError and leave g.csv with its old content "stare".
        EXPECT_THROW(ExportTable(f.dm.MDGrupy, 0, name, false), EZelnyFileError);
        EXPECT_THROW(ExportTable(f.dm.MDGrupy, 0, file("g.xlsx"), false), EZelnyFileError);
        EXPECT_EQ(readBytes(name), "stare");
    }
    // Write permission comes back before the .ods check, so that refusal is due to the extension
    // alone, and TearDown can remove the folder.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_THROW(ExportTable(f.dm.MDGrupy, 0, file("g.ods"), false), EZelnyError);
    EXPECT_FALSE(fs::exists(file("g.ods")));
}

// --- reading CSV ---

struct Dialect {
    // Label printed with a failing case.
    const char* what;
    // The file's bytes as they would be on disk, byte order mark and line ends included.
    std::string bytes;
    // The cell texts expected for each row, the header row first.
    std::vector<std::vector<std::string>> rows;
};

// Each case is read as if from plik.csv; the cases cover the semicolon, comma and tab separators,
// a header with both semicolons and commas where the semicolon wins, cp1250 bytes, spaces trimmed
// around tab-separated values, quoted separators, doubled quotes, a CRLF kept inside quotes, a
// missing final line end and CR-only line ends.
TEST(CsvDialects, AreReadAsTheyAreMeant) {
    const std::vector<Dialect> cases = {
        {"UTF-8 z BOM, średnik",
         "\xEF\xBB\xBFNumer;Nazwa\r\n1;Żółw\r\n",
         {{"Numer", "Nazwa"}, {"1", "Żółw"}}},
        {"UTF-8 bez BOM, przecinek, LF",
         "Numer,Nazwa,Cena\n1,Żółw,\"1,50\"\n",
         {{"Numer", "Nazwa", "Cena"}, {"1", "Żółw", "1,50"}}},
        {"cp1250, tabulator",
         toCp1250("Numer\tNazwa\r\n1\tŻółw gęś\r\n"),
         {{"Numer", "Nazwa"}, {"1", "Żółw gęś"}}},
        {"tabulator z odstępami", "Numer\tNazwa\n1\t  Ala \n", {{"Numer", "Nazwa"}, {"1", "Ala"}}},
        {"średnik i przecinki w nagłówku",
         "Numer;Nazwa, opis;Cena\n1;a,b;2,5\n",
         {{"Numer", "Nazwa, opis", "Cena"}, {"1", "a,b", "2,5"}}},
        {"separator w cudzysłowie", "Numer;Nazwa\r\n1;\"A;B\"\r\n", {{"Numer", "Nazwa"}, {"1", "A;B"}}},
        {"cudzysłów podwojony",
         "Numer;Nazwa\r\n1;\"Ala \"\"ma\"\"\"\r\n",
         {{"Numer", "Nazwa"}, {"1", "Ala \"ma\""}}},
        {"koniec wiersza w cudzysłowie",
         "Numer;Nazwa\r\n1;\"a\r\nb\"\r\n",
         {{"Numer", "Nazwa"}, {"1", "a\r\nb"}}},
        {"bez końca ostatniego wiersza", "Numer;Nazwa\r\n1;x", {{"Numer", "Nazwa"}, {"1", "x"}}},
        {"CR jako koniec wiersza", "Numer;Nazwa\r1;x\r", {{"Numer", "Nazwa"}, {"1", "x"}}},
    };
    for (const Dialect& d : cases) {
        const Sheet sheet = readCsv(d.bytes, "plik.csv");
        std::vector<std::vector<std::string>> rows;
        for (const SheetRow& r : sheet)
            rows.push_back(texts(r));
        EXPECT_EQ(rows, d.rows) << d.what;
    }
}

TEST(CsvDialects, RowsAreNumberedAsASpreadsheetShowsThem) {
    // Worked example: the header is row 1; the quoted cell with a line break stays one row, row 2;
    // the two empty lines are rows 3 and 4, dropped but counted, so "2;x" is row 5; the empty line
    // after it is row 6, and "3;y" is row 7.
    const Sheet sheet = readCsv("Numer;Nazwa\r\n1;\"a\r\nb\"\r\n\r\n\r\n2;x\n\n3;y\r\n", "plik.csv");
    std::vector<int> numbers;
    for (const SheetRow& r : sheet)
        numbers.push_back(r.number);
    EXPECT_THAT(numbers, ElementsAre(1, 2, 5, 7));
}

TEST(CsvDialects, Utf16IsRefusedWithAClearMessage) {
    try {
        // The first two bytes are the UTF-16 little-endian byte order mark; the length 6 is passed
        // because the text holds NUL bytes, which would end a C string.
        readCsv(std::string("\xFF\xFEN\0u\0", 6), "dane.csv");
        FAIL();
    } catch (const EZelnyFileError& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("\"dane.csv\" jest zapisany w kodowaniu UTF-16"));
    }
}

// --- numbers and header ---

TEST(SheetImport, NumbersAreTakenAsPeopleWriteThem) {
    // Accepted: a space, a no-break space (U+00A0) or a narrow no-break space (U+202F) between
    // thousands, a zł suffix in either case with or without a space, surrounding spaces, and a
    // decimal comma or dot; the stored price always uses a dot.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"1 234,56 zł", "1234.56"}, {"1\u00A0234,56", "1234.56"}, {"1\u202F234.5 ZŁ", "1234.5"},
        {"  0,01 ", "0.01"},        {"999999,99zł", "999999.99"}, {"12", "12"},
    };
    for (const auto& [text, expected] : cases) {
        DocFixture f;
        // Table 2, the deposits, takes a sheet of just Numer and Cena.
        const ImportResult r = ImportSheet(f.dm, 2, textSheet({{"Numer", "Cena"}, {"1", text}}), {});
        ASSERT_TRUE(r.applied) << text << ": " << (r.problems.empty() ? "" : r.problems[0].message);
        EXPECT_EQ(f.dm.MDKaucje.textAt(0, "Cena"), expected) << text;
    }
    // Rejected: a thousands group of other than three digits, dots between thousands with a
    // decimal comma, the currency inside or before the number, more than one comma; each gives
    // exactly one problem that quotes the raw text.
    for (const char* bad : {"1 23,5", "1.234,56", "12 zł 5", "1,2,3", "1 2", "zł 5"}) {
        DocFixture f;
        const ImportResult r = ImportSheet(f.dm, 2, textSheet({{"Numer", "Cena"}, {"1", bad}}), {});
        EXPECT_FALSE(r.applied) << bad;
        ASSERT_EQ(r.problems.size(), 1u) << bad;
        EXPECT_THAT(r.problems[0].message,
                    testing::HasSubstr("nie jest poprawną wartością zmniennoprzecinkową"));
        EXPECT_EQ(r.problems[0].value, bad);
    }
}

TEST(SheetImport, HeadersMatchTitlesAndFieldNamesWhateverTheirCaseAndMarks) {
    DocFixture f;
    // Headers in any case, without Polish marks ("wartosc sprz.") or given as a field name ("ldi")
    // all match; the empty header is passed over without a report, while "Kod kreskowy" matches
    // nothing and is reported without stopping the import.
    const ImportResult r =
        ImportSheet(f.dm, 1,
                    textSheet({{"CENA", "rodzaj ceny", "Kod kreskowy", "numer", "", "grupa", "NAZWA",
                                "wartosc sprz.", "ldi"},
                               {"2,5", "wprowadz.", "590", "7", "", "3", "Masło", "-1", "2"}}),
                    {});
    ASSERT_TRUE(r.applied);
    EXPECT_THAT(r.unknownColumns, ElementsAre("Kod kreskowy"));
    // "wprowadz." is stored as 1, and "-1" lands in the Wartość sprz. field, the sixth place of
    // the record.
    EXPECT_THAT(valuesOf(f.dm.MDKody), ElementsAre("7|Masło|3|2.5|1|-1|2"));

    // columnOfHeader gives a column, whose title is checked here, or null; the groups table has no
    // Grupa column.
    EXPECT_EQ(columnOfHeader(f.dm.MDGrupy, "RodzajSprz")->title, "Rodzaj Sprz.");
    EXPECT_EQ(columnOfHeader(f.dm.MDGrupy, "ILOŚĆ OKR")->title, "Ilość okr.");
    EXPECT_FALSE(columnOfHeader(f.dm.MDGrupy, "Grupa"));
}

TEST(SheetImport, AHeaderWithoutNumerOrWithAColumnTwiceChangesNothing) {
    DocFixture f;
    f.code(5, "Stary", 1, "1");
    // Each fault stops the whole import with an exception, even in Replace mode with bad rows to
    // be skipped; a first row of values is still taken as the header, so it lacks Numer.
    const std::vector<std::pair<Sheet, const char*>> cases = {
        {textSheet({{"Nazwa", "Cena"}, {"A", "1"}}), "Arkusz nie ma kolumny \"Numer\""},
        {textSheet({{"1", "Chleb", "2"}}), "Arkusz nie ma kolumny \"Numer\""},
        {textSheet({{"Numer", "Cena", "cena"}, {"1", "1", "2"}}), "Kolumna \"Cena\" występuje w nagłówku"},
        {Sheet{}, "Arkusz jest pusty"},
    };
    for (const auto& [sheet, message] : cases) {
        try {
            ImportSheet(f.dm, 1, sheet, {ImportMode::Replace, true});
            ADD_FAILURE() << message;
        } catch (const EZelnyError& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(message));
        }
    }
    // The code entered before the loop is untouched by all four attempts.
    EXPECT_THAT(valuesOf(f.dm.MDKody), ElementsAre("5|Stary|1|1|0|0|0"));
}

// --- the rules and the report ---

TEST(SheetImport, AllBadRowsAreReportedAndNothingChanges) {
    DocFixture f; // ER-A275P: 30 groups, 3500 codes
    f.code(1, "Stary", 1, "1");
    // Modified is cleared so the test can show that a refused import leaves it unset and a partial
    // one sets it.
    f.dm.Modified = false;
    // The row numbers in the comments are the ones textSheet gives. Rows 2, 3, 4, 5, 7, 9 and 10
    // are bad, so badRows is 7 while the report has 8 lines, row 5 giving two; row 6 is good, and
    // the all-empty row 8 is passed over without a report.
    const Sheet sheet = textSheet({
        {"Numer", "Nazwa", "Grupa", "Cena", "Rodzaj Ceny"},
        {"2", "Chleb", "1", "abc", "Program."},     // 2
        {"3", "Bardzo długa nazwa", "1", "1", "P"}, // 3
        {"4", "Masło", "31", "1", "P"},             // 4
        {"5", "Ser", "1", "1000000", "X"},          // 5: two faults
        {"6", "Mleko", "1", "2,10", "W"},           // 6
        {"6", "Kefir", "1", "1", "W"},              // 7
        {"", "", "", "", ""},                       // 8
        {"3600", "Jajka", "1", "1", "P"},           // 9
        {"8", "Jogurt", "", "1", "P"},              // 10
    });
    // With default options one bad row is enough for nothing to be applied.
    const ImportResult r = ImportSheet(f.dm, 1, sheet, {});
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(r.badRows, 7);
    std::vector<std::string> lines;
    for (const RowProblem& p : r.problems)
        lines.push_back(problemLine(p));
    EXPECT_THAT(
        lines,
        ElementsAre("Wiersz 2, kolumna \"Cena\", wartość \"abc\": \"abc\" nie jest poprawną wartością "
                    "zmniennoprzecinkową dla pola \"Cena\"",
                    "Wiersz 3, kolumna \"Nazwa\", wartość \"Bardzo długa nazwa\": Tekst \"Bardzo długa "
                    "nazwa\" jest za długi dla pola \"Nazwa\": najwyżej 16 znaków.",
                    "Wiersz 4, kolumna \"Grupa\", wartość \"31\": 31 nie jest poprawną wartością pola "
                    "\"Grupa\".  Dopuszczalna wartość jest z zakresu 1 do 30",
                    "Wiersz 5, kolumna \"Cena\", wartość \"1000000\": 1000000 nie jest poprawną wartością "
                    "pola \"Cena\".  Dopuszczalna wartość jest z zakresu 0 do 999999.99",
                    "Wiersz 5, kolumna \"Rodzaj Ceny\", wartość \"X\": \"X\" nie jest prawidłową wartością "
                    "pola \"Rodzaj Ceny\". Dozwolone wartości to Program. i Wprowadz..",
                    "Wiersz 7, kolumna \"Numer\", wartość \"6\": Numery nie mogą się powtarzać: numer 6 "
                    "jest już w wierszu 6.",
                    "Wiersz 9, kolumna \"Numer\", wartość \"3600\": 3600 nie jest poprawną wartością pola "
                    "\"Numer\".  Dopuszczalna wartość jest z zakresu 1 do 3500",
                    "Wiersz 10, kolumna \"Grupa\", wartość \"\": Pole \"Grupa\" musi posiadać wartość"));
    EXPECT_THAT(valuesOf(f.dm.MDKody), ElementsAre("1|Stary|1|1|0|0|0"));
    EXPECT_FALSE(f.dm.Modified);
    EXPECT_THAT(importReport(r, 1),
                testing::EndsWith("Wiersze z błędami: 7. Nic nie zostało zaimportowane."));

    // Merge with bad rows skipped applies only the good row 6, storing its price 2,10 as 2.1,
    // keeps the old code 1 and sets Modified.
    const ImportResult skipped = ImportSheet(f.dm, 1, sheet, {ImportMode::Merge, true});
    EXPECT_TRUE(skipped.applied);
    EXPECT_EQ(skipped.badRows, 7);
    EXPECT_THAT(valuesOf(f.dm.MDKody), ElementsAre("1|Stary|1|1|0|0|0", "6|Mleko|1|2.1|1|0|0"));
    EXPECT_TRUE(f.dm.Modified);
    EXPECT_THAT(importReport(skipped, 1),
                testing::EndsWith(
                    "Kody: zaimportowano 1 (nowe: 1, zmienione: 0).\r\nPominięte wiersze z błędami: 7."));
}

TEST(SheetImport, ModelLimitsAreThoseOfTheConfiguredRegister) {
    DocFixture f(ModelConfig{KindA235, 1, true}); // version B with deposits: 940 codes, 30 deposits
    const ImportResult codes =
        ImportSheet(f.dm, 1, textSheet({{"Numer", "Grupa"}, {"940", "20"}, {"941", "21"}}), {});
    ASSERT_EQ(codes.problems.size(), 1u);
    EXPECT_EQ(codes.problems[0].row, 3);
    EXPECT_EQ(codes.problems[0].message,
              "\"941\" nie może być wartością pola \"Numer\". Dozwolona wartość jest z zakresu 1 do 940");
    // A VAT letter outside A to F and Z is refused in the groups table, and deposit 31 lies above
    // the 30 this configuration allows.
    const ImportResult groups = ImportSheet(f.dm, 0, textSheet({{"Numer", "VAT"}, {"5", "g"}}), {});
    ASSERT_EQ(groups.problems.size(), 1u);
    EXPECT_EQ(groups.problems[0].column, "VAT");
    EXPECT_THAT(groups.problems[0].message, testing::HasSubstr("Dozwolonymi wartościami są A do F oraz Z."));
    const ImportResult deposits = ImportSheet(f.dm, 2, textSheet({{"Numer"}, {"31"}}), {});
    ASSERT_EQ(deposits.problems.size(), 1u);
    EXPECT_EQ(deposits.problems[0].column, "Numer");
}

TEST(SheetImport, MergeUpdatesTheNamedFieldsAndAddsNewRecords) {
    DocFixture f;
    f.code(1, "Chleb", 4, "2,00", "1");
    f.code(2, "Bułka", 4, "0,50");
    // With default options the sheet is merged: code 2 gets the new price and keeps its other
    // fields, and code 7 is added.
    const ImportResult r =
        ImportSheet(f.dm, 1, textSheet({{"Numer", "Cena"}, {"2", "0,60"}, {"7", "1,5"}}), {});
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.updated, 1);
    // Absent fields: a merged record keeps its own, a new one takes the
    // grid's new-record values (RodzajCeny Program.) or the field's
    // default where the grid leaves it empty (Grupa 1).
    EXPECT_THAT(valuesOf(f.dm.MDKody),
                ElementsAre("1|Chleb|4|2|1|0|0", "2|Bułka|4|0.6|0|0|0", "7||1|1.5|0|0|0"));

    // Replace empties the table before the import, so only code 7 remains, with price 9 and the
    // values of a new record.
    ImportSheet(f.dm, 1, textSheet({{"Numer", "Cena"}, {"7", "9"}}), {ImportMode::Replace, false});
    EXPECT_THAT(valuesOf(f.dm.MDKody), ElementsAre("7||1|9|0|0|0"));
}

TEST(SheetImport, AMergedRecordIsCheckedAsItWillBe) {
    DocFixture f(ModelConfig{KindA235, 0, true}); // deposits as codes 1 to 50 in groups 9 and 10
    f.code(20, "Butelka", 9, "0,50");
    // The row for code 20 keeps the group 9 of the existing record, so its price change passes the
    // rule that refuses row 3.
    const ImportResult r =
        ImportSheet(f.dm, 1, textSheet({{"Numer", "Cena"}, {"20", "0,60"}, {"21", "1"}}), {});
    ASSERT_EQ(r.problems.size(), 1u); // code 21 would be a new code in group 1
    EXPECT_EQ(r.problems[0].row, 3);
    EXPECT_EQ(r.problems[0].message, "Numer kodu (nie będącego kaucją) nie może być mniejszy niż 51.");
}

TEST(SheetImport, SkippingEveryRowChangesNothing) {
    DocFixture f;
    f.deposit(1, "1");
    // Every data row is bad and skipped; Replace then does not empty the table, so the deposit set
    // up above stays.
    const ImportResult r =
        ImportSheet(f.dm, 2, textSheet({{"Numer", "Cena"}, {"x", "1"}}), {ImportMode::Replace, true});
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(f.dm.MDKaucje.recordCount(), 1);
}

TEST(SheetImport, ReplaceIsConfirmedAsTheClearAllIs) {
    DocFixture f;
    f.code(1, "Chleb", 1, "1");
    const std::string name =
        (fs::temp_directory_path() / ("zelny-confirm-" + std::to_string(getpid()) + ".csv")).string();
    writeBytes(name, "Numer;Nazwa\r\n2;Nowy\r\n");
    FakeDialogs person;
    // The answer No stops the import before anything changes and makes it return false; the
    // question asked is the one for clearing all codes.
    person.answers = {Dialogs::Answer::No};
    EXPECT_FALSE(ImportIntoEditor(f.dm, person, 1, name, {ImportMode::Replace, false}));
    EXPECT_THAT(person.questions, ElementsAre("Czy chcesz usunąć wszystkie kody ?"));
    EXPECT_EQ(f.dm.MDKody.recordCount(), 1);
    person.answers = {Dialogs::Answer::Yes};
    // With Yes the table is cleared and the sheet's one row imported; its price, absent from the
    // sheet, is 0.
    ASSERT_TRUE(ImportIntoEditor(f.dm, person, 1, name, {ImportMode::Replace, false}));
    EXPECT_THAT(valuesOf(f.dm.MDKody), ElementsAre("2|Nowy|1|0|0|0|0"));
    fs::remove(name);
}

// --- XLSX from other writers ---

TEST(XlsxFromOtherWriters, TheOpenpyxlFixtureIsReadAndItsFormulaRowReported) {
    const std::string name =
        std::string(std::getenv("ZELNY_SOURCE")) + "/tests/exchange/data/kody-openpyxl.xlsx";
    const Sheet sheet = readSheetFile(name);
    std::vector<int> numbers;
    for (const SheetRow& r : sheet)
        numbers.push_back(r.number);
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 5, 6)); // the first sheet, row 4 empty

    DocFixture f;
    // The formula cell without a stored value is reported at row 6, column Cena, and with default
    // options nothing is imported.
    const ImportResult r = ImportSheet(f.dm, 1, sheet, {});
    EXPECT_THAT(r.unknownColumns, ElementsAre("Kod kreskowy"));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].row, 6);
    EXPECT_EQ(r.problems[0].column, "Cena");
    EXPECT_THAT(r.problems[0].message, testing::HasSubstr("formuła =D2*2 nie ma zapisanej wartości"));
    EXPECT_EQ(f.dm.MDKody.recordCount(), 0);

    // Merge with bad rows skipped imports the three good rows.
    ImportSheet(f.dm, 1, sheet, {ImportMode::Merge, true});
    EXPECT_THAT(valuesOf(f.dm.MDKody), ElementsAre("1|Chleb żytni|1|3.49|0|0|0", "2|Bułka|1|1234.56|1|0|0",
                                                   "3|Masło ekstra|2|0.01|0|0|0"));
}

TEST_F(Sheets, AFormulaGivesTheResultItsWriterStored) {
    const std::string name = file("formula.xlsx");
    // The workbook is built with libxlsxwriter, which writes each formula together with the result
    // passed to it.
    lxw_workbook* book = workbook_new(name.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(book, "Arkusz1");
    worksheet_write_string(ws, 0, 0, "Numer", nullptr);
    worksheet_write_string(ws, 0, 1, "Cena", nullptr);
    worksheet_write_string(ws, 0, 2, "Nazwa", nullptr);
    worksheet_write_number(ws, 1, 0, 1, nullptr);
    worksheet_write_formula_num(ws, 1, 1, "=2*1.25", nullptr, 2.5);
    worksheet_write_string(ws, 1, 2, "Śledź", nullptr);
    worksheet_write_number(ws, 2, 0, 2.0, nullptr);
    // The stored result 0.6666666666666666 comes back in the table as 0.6667.
    worksheet_write_formula_num(ws, 2, 1, "=A3/3", nullptr, 0.6666666666666666);
    // workbook_close writes the file, so it must succeed before the file is read.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    DocFixture f;
    const ImportResult r = ImportSheet(f.dm, 2, readSheetFile(name), {});
    EXPECT_TRUE(r.applied);
    EXPECT_THAT(r.unknownColumns, ElementsAre("Nazwa")); // deposits have no names
    EXPECT_THAT(valuesOf(f.dm.MDKaucje), ElementsAre("1|2.5|0|0|0|0", "2|0.6667|0|0|0|0"));
}

TEST(XlsxFromOtherWriters, WhatIsNoWorkbookIsRefusedWithTheFileNamed) {
    // A CSV text and bytes that begin like a zip archive but are not one both give the same
    // message, naming the file.
    for (const std::string& bytes : {std::string("Numer;Nazwa\r\n"), std::string("PK\x03\x04 broken", 11)}) {
        try {
            readXlsx(bytes, "cennik.xlsx");
            ADD_FAILURE();
        } catch (const EZelnyFileError& e) {
            EXPECT_STREQ(e.what(), "Plik \"cennik.xlsx\" nie jest poprawnym arkuszem XLSX.");
        }
    }
}
