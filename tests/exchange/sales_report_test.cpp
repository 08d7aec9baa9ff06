// The sales report: its exact text, the choice of sections, and the read
// from the register that may come first.
#include "support/DocFixture.h"
#include "support/ScriptedDialogs.h"
#include "common/Errors.h"
#include "data/NumberText.h"
#include "exchange/SalesReport.h"

#include <gtest/gtest.h>

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

// The rule under the report header and the groups heading; the codes and deposits sections use 58
// and 61 dashes.
const std::string kDashes79(79, '-');

// Sets counter fields of one row from their text: moves to the row, opens it for editing, writes
// each field and posts, so that row is left current.
void counters(Table& t, int row, std::initializer_list<std::pair<const char*, const char*>> values) {
    t.moveTo(row);
    t.edit();
    for (const auto& [field, text] : values)
        t.setText(field, text);
    t.post();
}

// Two groups, two codes and a deposit, with counters.
void fill(DocFixture& f) {
    // Counters are set right after each record is added, so the row given to each counters call is
    // the record just added.
    f.group(1, "Żółć", "A", "1,50");
    counters(f.dm.MDGrupy, 0, {{"LDW", "12,25"}, {"LDI", "8"}, {"LOW", "150"}, {"LOI", "100,5"}});
    f.group(12, "Chleb, mąka", "B", "2");
    counters(f.dm.MDGrupy, 1, {{"LDW", "0,25"}, {"LDI", "1"}, {"LOW", "1"}, {"LOI", "4"}});
    // Code daily values 5,98 + 2,50 give the codes total 8,48, and a quantity of 0,25 is written
    // 0,250.
    f.code(3, "Mleko", 1, "2,99");
    counters(f.dm.MDKody, 0, {{"LDW", "5,98"}, {"LDI", "2"}});
    f.code(3500, "Ser żółty", 12, "10");
    counters(f.dm.MDKody, 1, {{"LDW", "2,5"}, {"LDI", "0,25"}});
    // The deposit has issue and return counters, written in the report as 1,00 and 0,50.
    f.deposit(1, "0,50");
    counters(f.dm.MDKaucje, 0, {{"LDWw", "1"}, {"LDIw", "2"}, {"LDWz", "0,5"}, {"LDIz", "1"}});
}

// Joins the lines, each ended by CRLF, as the report file ends them.
std::string lines(std::initializer_list<std::string> ls) {
    std::string out;
    for (const auto& l : ls)
        out += l + "\r\n";
    return out;
}

// The expected groups section: blank line, title, blank line, header, 79 dashes, one line per
// group, then the totals of the two value columns under rows of equals signs (12,25 + 0,25 = 12,50
// and 150 + 1 = 151,00).
const std::string groupsPart = lines({
    "",
    "Grupy",
    "",
    "Nr Nazwa           VAT     Cena   Wartość dz. Ilość dz.  Wartość okr.Ilość okr.",
    kDashes79,
    " 1 Żółć             A      1,50         12,25     8,000        150,00   100,500",
    "12 Chleb, mąka      B      2,00          0,25     1,000          1,00     4,000",
    "                                =============           =============",
    "                                        12,50                  151,00",
});
// The codes section has daily columns only and one total, 8,48.
const std::string codesPart = lines({
    "",
    "Kody",
    "",
    "  Nr Nazwa          Grupa     Cena   Wartość dz. Ilość dz.",
    std::string(58, '-'),
    "   3 Mleko             1      2,99          5,98     2,000",
    "3500 Ser żółty        12     10,00          2,50     0,250",
    "                                   =============",
    "                                            8,48",
});
// Deposits have issue and return columns, each with its own total.
const std::string depositsPart = lines({
    "",
    "Kaucje",
    "",
    "Nr      Cena  Wartość wyd. Ilość wyd. Wartość zwr. Ilość zwr.",
    std::string(61, '-'),
    " 1      0,50          1,00     2,000          0,50     1,000",
    "             =============           =============",
    "                      1,00                    0,50",
});

// Wraps the sections in a header with the start time and a footer with the end time; with no
// section the report is just these four lines.
std::string report(const std::string& sections) {
    return lines({"Raport rozpoczęto 12.12.2026 10:00", kDashes79}) + sections +
           lines({"---", "Raport zakończono 12.12.2026 10:05"});
}

// Two calls: the start of the report, then its end.
ClockText scriptedClock() {
    // The count lives in shared storage, so every copy of the returned function advances the same
    // counter; the first call gives the start time and all later calls the end time.
    auto calls = std::make_shared<int>(0);
    return [calls] { return (*calls)++ == 0 ? "12.12.2026 10:00" : "12.12.2026 10:05"; };
}

// A scratch folder per test, exchange names for process id 78, and the report written to
// raport.txt in that folder.
class Report : public testing::Test {
protected:
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    ExchangeFileNames files = makeExchangeFileNames(dir.string(), 78);
    ScriptedDialogs dialogs;
    std::string target = (dir / "raport.txt").string();

    void TearDown() override { fs::remove_all(dir); }
};

} // namespace

TEST_F(Report, TextHoldsTheTickedSectionsInOrderAndDepositsOnlyWhileHandled) {
    struct Case {
        ReportSections ticked;
        bool depositsHandled;
        std::string expected;
    } cases[] = {
        {{true, false, false}, true, report(groupsPart)},
        {{false, true, false}, true, report(codesPart)},
        {{true, true, true}, true, report(groupsPart + codesPart + depositsPart)},
        {{false, true, true}, true, report(codesPart + depositsPart)},
        {{true, true, true}, false, report(groupsPart + codesPart)},
        {{false, false, true}, false, report("")},
    };
    // Sections come out in the fixed order groups, codes, deposits, whatever is ticked, and
    // deposits only when the model's third setting handles them; with only deposits ticked and not
    // handled, the report is header and footer alone.
    for (const Case& c : cases) {
        DocFixture f({KindA275, 0, c.depositsHandled});
        f.dm.setNumberFormat(NumberFormat::withDecimal(','));
        fill(f);
        // The code cursor is moved off row 0 to see whether reporting the codes moves it back.
        f.dm.MDKody.moveTo(1);
        SalesReport(f.dm, f.profile, dialogs, files, NumberFormat::withDecimal(','), scriptedClock())
            .Run(target, c.ticked, ReportBasis::Editor);
        // The file holds the text in CP1250.
        EXPECT_EQ(readBytes(target), toCp1250(c.expected));
        EXPECT_EQ(f.dm.MDKody.currentRow(), c.ticked.codes ? 0 : 1); // a reported table shows its first row
        // A report based on the editor runs no transmission.
        EXPECT_TRUE(dialogs.parameters.empty());
    }
}

TEST_F(Report, WhileDepositsAreCodeGroupsTheirCodesMakeTheDepositsSection) {
    // On KindA235, groups 9 (+) and 10 (-) hold deposits, so their codes, not the deposits table,
    // make the deposits section.
    DocFixture f({KindA235, 0, true});
    f.group(1, "Pieczywo", "A", "0");
    counters(f.dm.MDGrupy, 0, {{"LDW", "3"}, {"LOW", "4"}});
    f.group(9, "Wydanie", "+", "0");
    counters(f.dm.MDGrupy, 1, {{"LDW", "0,5"}, {"LOW", "9"}});
    f.group(10, "Zwrot", "-", "0");
    f.code(51, "Chleb", 1, "1");
    counters(f.dm.MDKody, 0, {{"LDW", "3"}, {"LDI", "3"}});
    f.code(52, "Butelka", 9, "0,5");
    counters(f.dm.MDKody, 1, {{"LDW", "0,5"}, {"LDI", "1"}});
    f.code(53, "Zwrot", 10, "0,25");
    counters(f.dm.MDKody, 2, {{"LDW", "0,25"}, {"LDI", "1"}});

    // Code 52 in group 9 counts as an issue and code 53 in group 10 as a return; each value sits
    // in its own column with zero in the other, giving the totals 0.50 and 0.25.
    const std::string depositsOfCodes = lines({
        "",
        "Kaucje",
        "",
        "Nr Nazwa                 Cena  Wartość wyd. Ilość wyd. Wartość zwr. Ilość zwr.",
        std::string(78, '-'),
        "52 Butelka               0.50          0.50     1.000          0.00     0.000",
        "53 Zwrot                 0.25          0.00     0.000          0.25     1.000",
        "                              =============           =============",
        "                                       0.50                    0.25",
    });
    SalesReport(f.dm, f.profile, dialogs, files, NumberFormat::plain(), scriptedClock())
        .Run(target, {false, false, true}, ReportBasis::Editor);
    EXPECT_EQ(readBytes(target), toCp1250(report(depositsOfCodes)));

    // Groups 9 and 10 and their codes are no sales.
    SalesReport(f.dm, f.profile, dialogs, files, NumberFormat::plain(), scriptedClock())
        .Run(target, {true, true, false}, ReportBasis::Editor);
    const std::string text = fromCp1250(readBytes(target));
    // The sales sections keep only group 1: totals of 3.00 daily and 4.00 periodic, without group
    // 9's 0,5 and 9, and a codes total of 3.00, without codes 52 and 53.
    EXPECT_NE(text.find(" 1 Pieczywo         A      0.00          3.00"), std::string::npos);
    EXPECT_EQ(text.find("Wydanie"), std::string::npos);
    EXPECT_EQ(text.find("Butelka"), std::string::npos);
    EXPECT_NE(text.find("                                         3.00                    4.00\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n                                            3.00\r\n"), std::string::npos);

    // From the register with only deposits ticked, the register's codes are
    // read: the editor's would be no data of the register.
    EXPECT_EQ(SourceSections({false, false, true}, f.profile), SectionCodes);
    // The scripted transmission answers a run whose parameters hold /T11 with these lines.
    dialogs.linesOfTable["/T11"] = "  52, 9,00,     0.50,Butelka         ,         0.50,    1.000,\n"
                                   "  53,10,00,     0.25,Zwrot           ,         0.25,    1.000,";
    SalesReport(f.dm, f.profile, dialogs, files, NumberFormat::plain(), scriptedClock())
        .Run(target, {false, false, true}, ReportBasis::Register);
    ASSERT_EQ(dialogs.parameters.size(), 1u);
    EXPECT_NE(dialogs.parameters[0].find(" /T11 /AABDEI /XU"), std::string::npos);
    EXPECT_EQ(f.dm.MDKody.recordCount(), 2); // the register's codes replaced the editor's
    // The register's codes give the same deposits section as the editor's did.
    EXPECT_EQ(readBytes(target), toCp1250(report(depositsOfCodes)));
}

// Money is rounded on its exact four-decimal value, halves away from zero,
// as the document writer rounds it; totals are sums of the exact values.
TEST_F(Report, MoneyIsRoundedLikeTheDocumentWriterRoundsIt) {
    // Each case gives a price and a daily value as text, and the two-decimal forms the report and
    // the document must show: 2,675 goes to 2,68, -0,005 goes to -0,01 away from zero, and 1,0049
    // stays 1,00 because only the exact four-decimal value is rounded.
    struct Case {
        const char* price;
        const char* daily;
        const char* report;   // Cena, LDW as the report writes them
        const char* document; // Cena as the document writes it
    } cases[] = {
        {"2,675", "0,005", "     2,68          0,01", "     2,68"},
        {"1,005", "1,015", "     1,01          1,02", "     1,01"},
        {"0,125", "2,345", "     0,13          2,35", "     0,13"},
        {"1,0049", "-0,005", "     1,00         -0,01", "     1,00"},
        {"0,995", "12345,675", "     1,00      12345,68", "     1,00"},
    };
    for (const Case& c : cases) {
        DocFixture f({KindA275, 0, false});
        f.dm.setNumberFormat(NumberFormat::withDecimal(','));
        Table& codes = f.dm.MDKody;
        codes.append();
        codes.setInteger("Numer", 1);
        codes.setInteger("Grupa", 1);
        // parseCurrency returns an optional, and each case's text is a valid amount.
        codes.setCurrency("Cena", *parseCurrency(c.price));
        codes.setCurrency("LDW", *parseCurrency(c.daily));
        codes.post();
        // SalesReportText builds the report text without writing a file, taking the start and end
        // texts directly.
        const std::string text =
            SalesReportText(f.dm, {false, true, false}, NumberFormat::withDecimal(','), "start", "koniec");
        // The code line: number 1, an empty name column, group 1, the price, the daily value and a
        // zero quantity.
        EXPECT_NE(text.find("   1" + std::string(19, ' ') + "1 " + c.report + "     0,000\r\n"),
                  std::string::npos)
            << c.price << "\n"
            << text;
        // saveContent(SectionCodes) is the document text for codes, and its price field must be
        // rounded the same way.
        EXPECT_NE(f.doc.saveContent(SectionCodes).find(" 1," + std::string(c.document) + ",Pr,"),
                  std::string::npos)
            << f.doc.saveContent(SectionCodes);
    }
    // Three times 0,005: the total of the exact values is 0,015, written 0,02.
    DocFixture f({KindA275, 0, false});
    for (int n = 1; n <= 3; ++n) {
        f.code(n, "kod", 1, "0");
        counters(f.dm.MDKody, n - 1, {{"LDW", "0,005"}});
    }
    const std::string text =
        SalesReportText(f.dm, {false, true, false}, NumberFormat::withDecimal(','), "start", "koniec");
    // Adding three already rounded 0,01 values would give 0,03, not the 0,02 expected here.
    EXPECT_NE(text.find("\r\n" + std::string(35, ' ') + "         0,02\r\n"), std::string::npos) << text;
}

TEST_F(Report, FromTheRegisterTheChosenTablesAreReadWithCountersReplacingTheEditors) {
    DocFixture f({KindA275, 0, true});
    f.group(5, "Stara", "A", "1");
    f.code(7, "Stary", 1, "1");
    // Register answers for the groups and deposits runs; codes are not ticked, so no codes run
    // happens.
    dialogs.linesOfTable["/T01"] = " 1,01, 0,04,     1.50,Żółć            ,        12.25,    8.000,       "
                                   "150.00,  100.500,";
    dialogs.linesOfTable["/T19"] = "   1,     0.50,         1.00,    2.000,         0.50,    1.000,";
    bool readingNow = false;
    std::vector<bool> notices;
    SalesReport r(f.dm, f.profile, dialogs, files, NumberFormat::withDecimal(','), scriptedClock());
    // The report calls this with true before reading from the register and with false after.
    r.onRegisterRead = [&](bool reading) {
        readingNow = reading;
        notices.push_back(reading);
    };
    r.Run(target, {true, false, true}, ReportBasis::Register);

    // Groups are read before deposits, each with the same switches the editors' reads with
    // counters use.
    ASSERT_EQ(dialogs.parameters.size(), 2u);
    EXPECT_NE(dialogs.parameters[0].find(" /T01 /AABDEIJ /XU"), std::string::npos);
    EXPECT_NE(dialogs.parameters[1].find(" /XU /T19 /AADIJ"), std::string::npos);
    EXPECT_EQ(notices, (std::vector<bool>{true, false}));
    EXPECT_EQ(f.dm.MDGrupy.recordCount(), 1); // emptied before the read
    EXPECT_EQ(f.dm.MDKody.recordCount(), 1);  // not chosen, not read
    const std::string text = fromCp1250(readBytes(target));
    EXPECT_NE(
        text.find(" 1 Żółć             A      1,50         12,25     8,000        150,00   100,500\r\n"),
        std::string::npos);
    EXPECT_EQ(text.find("Stara"), std::string::npos);
    EXPECT_NE(text.find(" 1      0,50          1,00     2,000          0,50     1,000\r\n"),
              std::string::npos);
    // The last notice was false, so the reading state ends cleared.
    EXPECT_FALSE(readingNow);
}

TEST_F(Report, AFailedReadOrWriteLeavesNoReportAndKeepsAnOldOne) {
    DocFixture f({KindA275, 0, true});
    fill(f);
    SalesReport r(f.dm, f.profile, dialogs, files, NumberFormat::plain(), scriptedClock());
    bool locked = false;
    // Records the reading state, which must be false again after a failed read.
    r.onRegisterRead = [&](bool reading) { locked = reading; };

    // The groups are read, then the codes' transmission fails.
    dialogs.linesOfTable["/T01"] = " 1,01, 0,04,     1.50,Żółć            ,        12.25,    8.000,       "
                                   "150.00,  100.500,";
    // A transmission that fails only on the codes run, so the groups read has already finished
    // when the failure comes.
    struct FailOnCodes : ScriptedDialogs {
        void runTransmission(const std::string& p) override {
            fail = p.find("/T11") != std::string::npos;
            ScriptedDialogs::runTransmission(p);
        }
    } failing;
    // The failing dialogs get the same scripted answers.
    failing.linesOfTable = dialogs.linesOfTable;
    SalesReport r2(f.dm, f.profile, failing, files, NumberFormat::plain(), scriptedClock());
    // Copying the handler shares the captured flag, so both reports set the same locked.
    r2.onRegisterRead = r.onRegisterRead;
    // The failure ends silently, and no report file is created.
    EXPECT_THROW(r2.Run(target, {true, true, false}, ReportBasis::Register), ESilentAbort);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(locked);
    EXPECT_EQ(f.dm.MDGrupy.recordCount(), 1); // the groups read stay
    // The codes read failed, so the editor keeps fill's two codes.
    EXPECT_EQ(f.dm.MDKody.recordCount(), 2);

    // A report into a missing folder is refused; one over an old file
    // replaces it whole.
    EXPECT_THROW(r.Run((dir / "brak" / "r.txt").string(), {true, false, false}, ReportBasis::Editor),
                 EZelnyFileError);
    // An old report stands at the target; the new run must begin the file with its header, leaving
    // none of the old text ahead of it.
    writeBytes(target, "stary raport");
    r.Run(target, {false, true, false}, ReportBasis::Editor);
    EXPECT_EQ(readBytes(target).rfind("Raport rozpocz", 0), 0u);
}
