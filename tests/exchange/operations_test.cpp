// The editors' read, send and delete steps with a scripted person: the
// transmission is played by writing (or taking) the exchange file as the
// engine would.
#include "support/FakeDialogs.h"
#include "support/DocFixture.h"
#include "support/ScriptedDialogs.h"
#include "common/Errors.h"
#include "engine/Transmission.h"
#include "exchange/RegisterOperations.h"

#include <gtest/gtest.h>

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch folder named after the test and the exchange file names for
// process id 77 in it; ScriptedDialogs keeps the parameter lines it is run with in parameters and
// plays the transmission from registerLines.
class Operations : public testing::Test {
protected:
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    ExchangeFileNames files = makeExchangeFileNames(dir.string(), 77);
    ScriptedDialogs dialogs;

    // Removes the folder even when a test fails part way, so no exchange file carries over into
    // the next test.
    void TearDown() override { fs::remove_all(dir); }

    // True while any of the three exchange files is on disk; each read or send is expected to
    // delete its file.
    bool anyExchangeFileLeft() const {
        for (const auto& f : files.all())
            if (fs::exists(f)) return true;
        return false;
    }
    // The /F switch as the operations build it, with the path in double quotes.
    std::string fileSwitch(const std::string& path) const { return "/F\"" + path + "\""; }
};

// Three group lines ended by LF alone, the last with no line end at all; the second is a
// deposit-issue group (flag 01, VAT +) whose counters must stay out of the sales totals.
const char* const groupLinesWithCounters =
    " 1,01, 0,04,     1.50,Żółć            ,        12.00,    8.000,       "
    "150.00,  100.000,\n"
    " 9,40, 8,01,     0.50,Butelki         ,         5.00,   10.000,       "
    " 50.00,  100.000,\n"
    " 2,02, 8,00,     2.25,Chleb, mąka     ,         0.25,    1.000,       "
    "  1.00,    4.000,";

} // namespace

TEST_F(Operations, ReadGroupsWithCountersFillsBothTablesSumsSalesAndDeletesTheFile) {
    DocFixture f;
    f.group(5, "Stara", "A", "1");
    GroupOperations ops(f.dm, f.profile, dialogs, files);
    dialogs.registerLines = groupLinesWithCounters;
    // With both flags set the editor's groups are replaced and the counters come too, which adds
    // IJ to the switches.
    ops.ReadGroups({true, true});

    ASSERT_EQ(dialogs.parameters, std::vector<std::string>{fileSwitch(files.groups) + " /T01 /AABDEIJ /XU"});
    EXPECT_EQ(f.dm.MDGrupyWKasie.recordCount(), 3);
    ASSERT_EQ(f.dm.MDGrupy.recordCount(), 3); // emptied first
    EXPECT_EQ(f.dm.MDGrupy.textAt(0, "Nazwa"), "Żółć");
    EXPECT_EQ(f.dm.MDGrupy.textAt(1, "VAT"), "+");
    EXPECT_EQ(f.dm.MDGrupy.textAt(2, "Nazwa"), "Chleb, mąka");
    EXPECT_EQ(f.dm.MDGrupy.currentRow(), 0);
    EXPECT_TRUE(f.dm.Modified);
    // The deposit group (VAT "+") is no sale.
    EXPECT_EQ(ops.dailyTotal, Currency::fromDouble(12.25));
    EXPECT_EQ(ops.periodicTotal, Currency::fromDouble(151.00));
    // TotalsMessage formats the totals with the number format it is given, here Polish with a
    // decimal comma and zł.
    EXPECT_EQ(ops.TotalsMessage(NumberFormat::polish()),
              "Łączna odczytana sprzedaż wynosi: \r\ndzienna: 12,25 zł\r\nokresowa: 151,00 zł");
    // The exchange file the scripted transmission wrote is gone once the read finishes.
    EXPECT_FALSE(anyExchangeFileLeft());
}

TEST_F(Operations, ReadWithoutEmptyingAppendsAndWithoutCountersSumsNothing) {
    DocFixture f;
    f.group(5, "Stara", "A", "1");
    f.group(6, "Druga", "A", "1");
    f.dm.MDGrupy.moveTo(1);
    GroupOperations ops(f.dm, f.profile, dialogs, files);
    // A total left from an earlier read, to show that a read without counters sets it back to zero
    // instead of keeping it.
    ops.dailyTotal = Currency::fromInteger(99);
    dialogs.registerLines = " 1,01, 0,04,     1.50,Żółć            ,";
    // With both flags clear the group is appended after the existing two, IJ is left off the
    // switches, and LOW stays 0.
    ops.ReadGroups({false, false});

    EXPECT_EQ(dialogs.parameters.at(0), fileSwitch(files.groups) + " /T01 /AABDE /XU");
    ASSERT_EQ(f.dm.MDGrupy.recordCount(), 3);
    EXPECT_EQ(f.dm.MDGrupy.textAt(2, "Nazwa"), "Żółć");
    EXPECT_EQ(f.dm.MDGrupy.currentRow(), 1); // the record that was current
    EXPECT_EQ(f.dm.MDGrupy.textAt(2, "LOW"), "0");
    EXPECT_EQ(ops.dailyTotal, Currency{});
    EXPECT_FALSE(f.dm.Loading);
}

TEST_F(Operations, AFailedReadChangesNothingAndABadLineCopiesNothing) {
    DocFixture f;
    f.code(3, "Mleko", 1, "2");
    CodeOperations ops(f.dm, f.profile, dialogs, files);
    // Totals of a previous read, which a failed transmission must not touch.
    ops.salesTotal = Currency::fromInteger(7);
    writeBytes(files.codes, "stale\r\n"); // left by a run that died
    dialogs.fail = true;
    // The transmission fails, so the read ends with ESilentAbort before any line is parsed, and no
    // exchange file is left, the stale one included.
    EXPECT_THROW(ops.ReadCodes({true, true}), ESilentAbort);
    EXPECT_EQ(f.dm.MDKody.recordCount(), 1);
    EXPECT_EQ(ops.salesTotal, Currency::fromInteger(7)); // the last read's totals stand
    EXPECT_FALSE(anyExchangeFileLeft());

    dialogs.fail = false;
    // The first line parses and the second is refused because 9999 is above the top code number,
    // so one record reaches the register table and none reaches the editor's.
    dialogs.registerLines = "   7, 1,01,     0.99,Chleb           ,\n"
                            "9999, 1,01,     0.99,Za duży         ,";
    EXPECT_THROW(ops.ReadCodes({false, true}), EZelnyFileError);
    EXPECT_EQ(f.dm.MDKodyWKasie.recordCount(), 1); // parsed so far
    ASSERT_EQ(f.dm.MDKody.recordCount(), 1);
    EXPECT_EQ(f.dm.MDKody.textAt(0, "Nazwa"), "Mleko");
    EXPECT_FALSE(anyExchangeFileLeft());
    EXPECT_FALSE(f.dm.Loading);
}

TEST_F(Operations, CodeTotalsSplitDepositGroupsOnlyWhileDepositsAreCodes) {
    // KindA235 keeps deposits as code groups 9 and 10, so codes in those groups are summed apart
    // as issues and returns; on KindA275 all three values, 3.00 + 0.50 + 0.25 = 3.75, count as
    // sales.
    struct Case {
        ModelConfig model;
        const char* message;
    } cases[] = {
        {{KindA235, 0, true},
         "Łączna odczytana sprzedaż wynosi 3.00\r\nWydanie kaucji: 0.50\r\nZwroty kaucji: 0.25"},
        {{KindA275, 0, true}, "Łączna odczytana sprzedaż wynosi 3.75"},
    };
    for (const Case& c : cases) {
        DocFixture f(c.model);
        CodeOperations ops(f.dm, f.profile, dialogs, files);
        dialogs.registerLines = "  51, 1,00,     1.00,Chleb           ,         3.00,    3.000,\n"
                                "  52, 9,00,     0.50,Butelka         ,         0.50,    1.000,\n"
                                "  53,10,00,     0.25,Zwrot           ,         0.25,    1.000,";
        ops.ReadCodes({true, true});
        // Both cases share dialogs, so the last parameter line is the one this case ran.
        EXPECT_EQ(dialogs.parameters.back(), fileSwitch(files.codes) + " /T11 /AABDEI /XU");
        EXPECT_EQ(f.dm.MDKody.recordCount(), 3);
        EXPECT_EQ(ops.TotalsMessage(NumberFormat::plain()), c.message);
    }
}

TEST_F(Operations, ReadDepositsSumsIssuesAndReturns) {
    DocFixture f;
    DepositOperations ops(f.dm, f.profile, dialogs, files);
    // Two deposits with four counters each: issues 1.00 + 3.00 = 4.00 and returns 0.50 + 2.00 =
    // 2.50.
    dialogs.registerLines = "   1,     0.50,         1.00,    2.000,         0.50,    1.000,\n"
                            "   2,     1.00,         3.00,    3.000,         2.00,    2.000,";
    ops.ReadDeposits({true, true});
    // Deposit switches put /XU before the table switch, unlike the group and code switches.
    EXPECT_EQ(dialogs.parameters.at(0), fileSwitch(files.deposits) + " /XU /T19 /AADIJ");
    EXPECT_EQ(f.dm.MDKaucje.recordCount(), 2);
    EXPECT_EQ(ops.TotalsMessage(NumberFormat::plain()), "Łączna wartość\r\nwydania: 4.00\r\nzwrotow: 2.50");
    ops.ReadDeposits({false, true});
    // A second read with the first flag clear runs with /AAD only.
    EXPECT_EQ(dialogs.parameters.at(1), fileSwitch(files.deposits) + " /XU /T19 /AAD");
}

TEST_F(Operations, SendWritesTheCheckedTableForTheEngineAndDeletesIt) {
    DocFixture f;
    // Group 1 gets the flag text 1, which shows as 04 in the second two-digit field of its line.
    f.group(1, "Żółć", "A", "1.5", "1");
    f.group(2, "Pieczywo", "B", "0");
    f.code(7, "Chleb", 1, "0.99", "1");
    f.deposit(2, "0.5");
    // Each send writes its table to the exchange file, runs the transmission with /XD and deletes
    // the file; filesSeen keeps the file's content as the scripted transmission saw it.
    GroupOperations(f.dm, f.profile, dialogs, files).SendGroups();
    CodeOperations(f.dm, f.profile, dialogs, files).SendCodes();
    DepositOperations(f.dm, f.profile, dialogs, files).SendDeposits();
    EXPECT_EQ(dialogs.parameters, (std::vector<std::string>{fileSwitch(files.groups) + " /T01 /AABDE /XD",
                                                            fileSwitch(files.codes) + " /T11 /AABDE /XD",
                                                            fileSwitch(files.deposits) + " /XD /T19 /AAD"}));
    EXPECT_EQ(dialogs.filesSeen, (std::vector<std::string>{" 1,01, 8,04,     1.50,Żółć            ,\r\n"
                                                           " 2,02, 8,00,     0.00,Pieczywo        ,\r\n",
                                                           "   7, 1,01,     0.99,Chleb           ,\r\n",
                                                           "   2,     0.50,\r\n"}));
    EXPECT_FALSE(anyExchangeFileLeft());
}

TEST_F(Operations, ACheckFailureSendsNothing) {
    DocFixture f({KindA277, 0, true}); // unique names
    f.code(7, "Chleb", 1, "1");
    f.code(7, "Bułka", 1, "1");
    CodeOperations ops(f.dm, f.profile, dialogs, files);
    try {
        // Two codes numbered 7: the check refuses the send before any file is written.
        ops.SendCodes();
        FAIL() << "no check failure";
    } catch (const EZelnyError& e) {
        EXPECT_STREQ(e.what(), "Numery nie mogą się powtarzać.");
    }
    f.dm.MDKody.moveTo(1);
    f.dm.MDKody.edit();
    f.dm.MDKody.setInteger("Numer", 8);
    // Number 8 now differs, but chleb and Chleb differ only in letter case and still count as a
    // repeat.
    f.dm.MDKody.setString("Nazwa", "chleb");
    f.dm.MDKody.post();
    EXPECT_THROW(ops.SendCodes(), EZelnyError); // names repeat on this model
    // Across both refusals the duplicate window came up once, and no transmission ran.
    EXPECT_EQ(dialogs.duplicateWindowShown, 1);
    EXPECT_TRUE(dialogs.parameters.empty());
    EXPECT_FALSE(anyExchangeFileLeft());
}

TEST_F(Operations, SelectedCodesAreSentOrDeletedInSelectionOrder) {
    DocFixture f;
    for (int n : {5, 17, 23, 24})
        f.code(n, "Kod", 1, "1");
    CodeOperations ops(f.dm, f.profile, dialogs, files);

    // An empty selection sends nothing: the call returns false and the person is told that no code
    // was selected.
    EXPECT_FALSE(ops.SendSelectedCodes({}));
    EXPECT_EQ(dialogs.told, std::vector<std::string>{"Nie zaznaczyłeś żadnych kodów !"});
    // An empty delete selection runs no transmission either.
    ops.DeleteSelectedCodes({});
    EXPECT_TRUE(dialogs.parameters.empty());

    Table& t = f.dm.MDKody;
    const Bookmark gone = t.bookmarkAt(2);
    // Selection order 24, 5, 23; code 23's record is then removed.
    const std::vector<Bookmark> selection = {t.bookmarkAt(3), t.bookmarkAt(0), gone};
    t.moveTo(2);
    t.remove(); // deleted after being selected: skipped
    // Send writes 24 then 5 and skips the removed bookmark; delete writes the matching delete
    // lines in the same order with /AAB.
    EXPECT_TRUE(ops.SendSelectedCodes(selection));
    ops.DeleteSelectedCodes(selection);
    EXPECT_EQ(dialogs.parameters.at(1), fileSwitch(files.codes) + " /T11 /AAB /XD");
    EXPECT_EQ(dialogs.filesSeen, (std::vector<std::string>{"  24, 1,00,     1.00,Kod             ,\r\n"
                                                           "   5, 1,00,     1.00,Kod             ,\r\n",
                                                           "  24,00,00,\r\n   5,00,00,\r\n"}));
    EXPECT_EQ(t.recordCount(), 3); // deletion in the register leaves the editor alone
    EXPECT_FALSE(anyExchangeFileLeft());
}

TEST_F(Operations, DeletingACodeAboveTheModelsLimitFails) {
    DocFixture f({KindA235, 0, true}); // 1000 codes
    f.code(1200, "Kod", 1, "1");
    CodeOperations ops(f.dm, f.profile, dialogs, files);
    // Code 1200 lies above this model's limit, so the delete is refused before any transmission.
    EXPECT_THROW(ops.DeleteSelectedCodes({f.dm.MDKody.bookmarkAt(0)}), EZelnyError);
    EXPECT_TRUE(dialogs.parameters.empty());
}

TEST_F(Operations, CopyRegisterTableCopiesFieldsByNameAndKeepsTheCurrentRecord) {
    DocFixture f;
    f.group(1, "Pierwsza", "A", "1");
    f.group(2, "Druga", "A", "1");
    f.dm.MDGrupy.moveTo(1);
    Table& source = f.dm.MDGrupyWKasie;
    source.append();
    source.setInteger("Numer", 3);
    source.setString("Nazwa", "Trzecia");
    source.setText("LDW", "4.5");
    source.post();
    // Appending without emptying: fields are matched by name, so Numer, Nazwa and LDW arrive in a
    // new third record, and the editor stays on row 1.
    CopyRegisterTable(f.dm, source, f.dm.MDGrupy, false);
    ASSERT_EQ(f.dm.MDGrupy.recordCount(), 3);
    EXPECT_EQ(f.dm.MDGrupy.textAt(2, "Nazwa"), "Trzecia");
    EXPECT_EQ(f.dm.MDGrupy.textAt(2, "LDW"), "4.5");
    EXPECT_EQ(f.dm.MDGrupy.currentRow(), 1);
    // With emptying, the target holds only the copied record and the cursor is on row 0.
    CopyRegisterTable(f.dm, source, f.dm.MDGrupy, true);
    EXPECT_EQ(f.dm.MDGrupy.recordCount(), 1);
    EXPECT_EQ(f.dm.MDGrupy.currentRow(), 0);
}

TEST(RunParameters, PrefixTheApplicationsSwitchesAndQuoteThePath) {
    // The editor's parameters follow the fixed prefix and the baud rate; a semicolon inside the
    // quoted path passes through as it is.
    EXPECT_EQ(RunParameters(9600, "/F\"/tmp/a;b/grupy.txt\" /T01 /AABDE /XD"),
              "/LW /3 /P1 /B9600 /F\"/tmp/a;b/grupy.txt\" /T01 /AABDE /XD");
    // another register on the line: its number before the editor's switches
    EXPECT_EQ(RunParameters(19200, "/T11 /XD", 7), "/LW /3 /P1 /B19200 /E7 /T11 /XD");
    // A path with a space is simply quoted; one holding a double quote cannot be quoted and throws
    // EZelnyError.
    EXPECT_EQ(ExchangeFileSwitch("/tmp/x y/kody.txt"), "/F\"/tmp/x y/kody.txt\"");
    EXPECT_THROW(ExchangeFileSwitch("/tmp/a\"b/kody.txt"), EZelnyError);
}
