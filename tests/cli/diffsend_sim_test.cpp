// zelny4-cli send --changed against zelny4-sim: only the records that
// differ from what the register is known to hold go on the line, missing
// codes are deleted only when asked, a broken send leaves what is known as
// it was, and --verify catches a register changed behind the program's back.
#include "support/SimLine.h"

#include <regex>

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

// Runs zelny4-cli send --changed against the simulator and reads the simulator's log to see which
// records reached the register. The fixture builds register states of numbered codes, reads them
// into a document with the CLI, edits copies of that document through the table API and sends them
// back, counting log phrases for changed, new and deleted records. cli adds model 275 and the
// simulator's port to each command. cliOnRegister names an entry in the register list instead, and
// the last test shows the known state being kept for that name. The tests depend on the CLI
// remembering, between runs, what it last read from or sent to the register.
class ChangedSend : public testing::Test {
protected:
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());

    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    // args is taken by value, so the extra options are appended to a copy and the caller's list
    // stays as it was.
    CliResult cli(std::vector<std::string> args, const SimLine& sim) const {
        for (const char* extra : {"--model", "275", "--port"})
            args.emplace_back(extra);
        args.push_back(sim.port());
        return runCli(dir, args);
    }
    // The same through the register list, where name is the register on the simulator's port.
    CliResult cliOnRegister(std::vector<std::string> args, const std::string& name, const SimLine& sim) const {
        fs::create_directories(dir / "config" / "KWOR S.C.");
        // Each call rewrites kasy.ini with one section for name, so only that register is listed.
        writeBytes(dir / "config" / "KWOR S.C." / "kasy.ini", "[" + name + "]\nport=" + sim.port() + "\nmodel=275\n");
        args.emplace_back("--register");
        args.push_back(name);
        return runCli(dir, args);
    }

    // A register state of codes 1..count, each "Kod n" in group 1 at 1.50.
    static std::string codesState(int count, int skip = 0) {
        std::string state = "[11]\n";
        for (int n = 1; n <= count; ++n) {
            if (n == skip) continue;
            char line[80];
            std::snprintf(line, sizeof line, "%4d, 1,01,     1.50,Kod %-12d,         0.00,    0.000,\n", n,
                          n);
            state += line;
        }
        return state;
    }

    // Loads a document's codes, lets change edit them by row, saves it as target.
    void editDocument(const std::string& source, const std::string& target,
                      const std::function<void(Table&)>& change) const {
        // Only the Codes section is loaded and saved, so the target document carries codes alone.
        DocFixture f;
        f.doc.LoadDocument(source, SectionCodes, true);
        change(f.dm.MDKody);
        f.doc.SaveDocument(target, SectionCodes);
    }
    // row is a zero-based position, so with codesState's order row 9 is code 10. edit and post
    // bracket the change so it is stored in the table.
    static void setAt(Table& t, int row, const char* field, const char* text) {
        t.gotoBookmark(t.bookmarkAt(row));
        t.edit();
        t.setText(field, text);
        t.post();
    }

    // The search restarts one character after each hit, so overlapping hits count: "aa" occurs
    // twice in "aaa".
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

} // namespace

TEST_F(ChangedSend, OnlyTheChangedCodesGoAndTheRegisterThenEqualsTheDocument) {
    writeBytes(dir / "kasa.txt", codesState(200));
    SimLine sim(dir, {"--model", "275", "--state", path("kasa.txt")});
    CliResult r = cli({"read", "kody", "-o", path("kasa.ZTX")}, sim);
    ASSERT_EQ(r.status, 0) << r.err;
    // Rows 9, 99, 199 and 49 are codes 10, 100, 200 and 50: three new prices and one new name.
    editDocument(path("kasa.ZTX"), path("dok.ZTX"), [](Table& t) {
        setAt(t, 9, "Cena", "2.75");
        setAt(t, 99, "Cena", "0.99");
        setAt(t, 199, "Cena", "12");
        setAt(t, 49, "Nazwa", "Chleb razowy");
    });

    r = cli({"send", "kody", path("dok.ZTX"), "--changed"}, sim);
    ASSERT_EQ(r.status, 0) << r.err;
    // The known state is the read made just before, so the comparison is against it.
    EXPECT_NE(r.out.find("Porównanie ze stanem kasy: stan kasy z odczytu "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(przed chwilą)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Wysłano zmiany do kasy. Kody: 4 rekordy\n"), std::string::npos) << r.out;
    const std::string log = sim.log();
    // Exactly the four edited codes are sent as changed records, and none as new.
    EXPECT_EQ(count(log, "zmieniony rekord "), 4) << log;
    EXPECT_EQ(count(log, "nowy rekord "), 0) << log;
    for (const char* n : {"zmieniony rekord 10\n", "zmieniony rekord 50\n", "zmieniony rekord 100\n",
                          "zmieniony rekord 200\n"})
        EXPECT_NE(log.find(n), std::string::npos) << n;

    // Nothing left to send, and the register read back holds the document.
    r = cli({"send", "kody", path("dok.ZTX"), "--changed", "--verify"}, sim);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("stan kasy z wysłania"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("nic nie wysłano"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Sprawdzono: kasa zawiera dokładnie dane dokumentu."), std::string::npos) << r.out;
    EXPECT_EQ(count(sim.log(), "zmieniony rekord "), 4);
}

TEST_F(ChangedSend, CodesMissingFromTheDocumentAreDeletedOnlyWhenAsked) {
    writeBytes(dir / "kasa.txt", codesState(5));
    SimLine sim(dir, {"--model", "275", "--state", path("kasa.txt")});
    ASSERT_EQ(cli({"read", "kody", "-o", path("kasa.ZTX")}, sim).status, 0);
    editDocument(path("kasa.ZTX"), path("dok.ZTX"), [](Table& t) {
        // Row 2 is code 3, so the document lacks that one code.
        t.gotoBookmark(t.bookmarkAt(2)); // code 3
        t.remove();
    });

    CliResult r = cli({"send", "kody", path("dok.ZTX"), "--changed"}, sim);
    ASSERT_EQ(r.status, 0) << r.err;
    // A missing code is only reported as kept; without --delete-missing nothing is sent.
    EXPECT_NE(r.out.find("W kasie są, a w dokumencie nie ma (zostają, bez --delete-missing): 3\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("nic nie wysłano"), std::string::npos) << r.out;

    // Deleting asks first; without a terminal only --yes answers.
    r = cli({"send", "kody", path("dok.ZTX"), "--changed", "--delete-missing"}, sim);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("wymaga potwierdzenia"), std::string::npos) << r.err;
    EXPECT_EQ(sim.log().find("usunięty"), std::string::npos);

    // --yes answers the confirmation: code 3 is deleted, the count of deleted records is printed,
    // and the verify passes.
    r = cli({"send", "kody", path("dok.ZTX"), "--changed", "--delete-missing", "--yes", "--verify"}, sim);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("Do skasowania w kasie (nie ma ich w dokumencie): 3\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Skasowano w kasie. Kody: 1 rekord\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Sprawdzono:"), std::string::npos) << r.out;
    EXPECT_NE(sim.log().find("kod 3 usunięty"), std::string::npos) << sim.log();

    // The register now lacks code 3 in what is known too: nothing more to delete.
    r = cli({"send", "kody", path("dok.ZTX"), "--changed", "--delete-missing", "--yes"}, sim);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Do skasowania"), std::string::npos) << r.out;
}

TEST_F(ChangedSend, ASendBrokenHalfWayLeavesWhatIsKnownAsItWas) {
    writeBytes(dir / "kasa.txt", codesState(300));
    {
        // This simulator lives in its own scope, so it is gone before a later one starts on the
        // same state file.
        SimLine sim(dir, {"--model", "275", "--state", path("kasa.txt")});
        ASSERT_EQ(cli({"read", "kody", "-o", path("kasa.ZTX")}, sim).status, 0);
    }
    editDocument(path("kasa.ZTX"), path("dok.ZTX"), [](Table& t) {
        // All 300 prices change, so a full changed send is long enough to be cut off.
        for (int row = 0; row < 300; ++row)
            setAt(t, row, "Cena", "2");
    });
    {
        // Stopped in the middle of the transmission: the register drops the write.
        SimLine sim(dir, {"--model", "275", "--state", path("kasa.txt"), "--pace", "--baud", "2400"});
        const std::string cmd =
            "cd " + shellQuote(dir.string()) + " && { env XDG_CONFIG_HOME=" + shellQuote(path("config")) +
            " XDG_DATA_HOME=" + shellQuote(path("data")) + " LC_ALL=C " +
            shellQuote(std::string(std::getenv("ZELNY_BIN")) + "/zelny4-cli") +
            " send kody dok.ZTX --changed --model 275 --baud 2400 --port " + shellQuote(sim.port()) +
            " >out.txt 2>err.txt & pid=$!; sleep 1.5; kill -TERM $pid; wait $pid; "
            "echo $? >rc.txt; }";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(readBytes(dir / "rc.txt"), "1\n") << readBytes(dir / "out.txt");
        EXPECT_NE(sim.log().find("sesja zapisu przerwana"), std::string::npos) << sim.log();
    }
    // The simulator dropped the interrupted write, and the CLI kept its earlier known state from
    // the read, so all 300 changes are sent again.
    SimLine sim(dir, {"--model", "275", "--state", path("kasa.txt")});
    CliResult r = cli({"send", "kody", path("dok.ZTX"), "--changed"}, sim);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("stan kasy z odczytu"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Kody: 300 rekordów"), std::string::npos) << r.out;
    EXPECT_EQ(count(sim.log(), "zmieniony rekord "), 300);
}

TEST_F(ChangedSend, VerifyListsWhatTheRegisterHoldsDifferently) {
    writeBytes(dir / "kasa.txt", codesState(5));
    // Someone changes code 4's price at the register and deletes code 5,
    // just after code 1 has been sent at its new price.
    std::string edited = codesState(5, 5);
    // After the first write the simulator swaps in this state, as if someone edited the register
    // by hand: code 5 removed, code 4 priced 9.99, and code 1 at 3.00, the document's new price.
    // Each replace covers the 9 characters "     1.50"; the space after "Kod 1" keeps that match
    // on code 1.
    edited.replace(edited.find("     1.50,Kod 4"), 9, "     9.99");
    edited.replace(edited.find("     1.50,Kod 1 "), 9, "     3.00");
    writeBytes(dir / "reka.txt", edited);
    SimLine sim(dir, {"--model", "275", "--state", path("kasa.txt"), "--edit-after-write", path("reka.txt")});
    ASSERT_EQ(cli({"read", "kody", "-o", path("kasa.ZTX")}, sim).status, 0);
    editDocument(path("kasa.ZTX"), path("dok.ZTX"), [](Table& t) { setAt(t, 0, "Cena", "3"); });

    CliResult r = cli({"send", "kody", path("dok.ZTX"), "--changed", "--verify"}, sim);
    // Only code 1 is sent. The verify then finds two differences and the command exits 1; code 1
    // matches and is not listed.
    EXPECT_EQ(r.status, 1) << r.err << r.out;
    EXPECT_NE(r.out.find("Wysłano zmiany do kasy. Kody: 1 rekord\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Kasa różni się od dokumentu (2):\n"), std::string::npos) << r.out;
    // The regular expression accepts either decimal separator and only the start of the document's
    // price.
    EXPECT_TRUE(
        std::regex_search(r.out, std::regex("  Kod 4: Cena w kasie \"9[.,]99\", w dokumencie \"1[.,]5")))
        << r.out;
    EXPECT_NE(r.out.find("  Kod 5: nie ma w kasie.\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Kod 1:"), std::string::npos) << r.out;

    // The read-back is what is known now: the next changed send restores both.
    r = cli({"send", "kody", path("dok.ZTX"), "--changed", "--verify"}, sim);
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("stan kasy z odczytu"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Wysłano zmiany do kasy. Kody: 2 rekordy\n"), std::string::npos) << r.out;
}

TEST_F(ChangedSend, WithoutAKnownStateOnlyAFullSendIsOffered) {
    // The simulator gets no --state, and the CLI has no known state for this register yet.
    SimLine sim(dir, {"--model", "275"});
    DocFixture doc;
    doc.code(1, "Chleb", 1, "3");
    doc.code(2, "Bułka", 1, "1");
    doc.doc.SaveDocument(path("dok.ZTX"), SectionCodes);

    // With no known state, --changed exits 1 and sends nothing.
    CliResult r = cliOnRegister({"send", "kody", path("dok.ZTX"), "--changed"}, "Sklep", sim);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Program nie wie, co zawiera kasa (Sklep)"), std::string::npos) << r.err;
    EXPECT_EQ(sim.log().find("nowy rekord"), std::string::npos);

    // --changed-or-full falls back to sending the whole table: both codes go as new records.
    r = cliOnRegister({"send", "kody", path("dok.ZTX"), "--changed-or-full"}, "Sklep", sim);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("wysyłam całą tabelę"), std::string::npos) << r.out;
    EXPECT_EQ(count(sim.log(), "nowy rekord "), 2);

    // Known now, for that register name only.
    r = cliOnRegister({"send", "kody", path("dok.ZTX"), "--changed"}, "Sklep", sim);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("stan kasy z wysłania"), std::string::npos) << r.out;
    // The known state belongs to the register name "Sklep": the same port addressed directly with
    // --port has none, and the command is refused.
    r = cli({"send", "kody", path("dok.ZTX"), "--changed"}, sim);
    EXPECT_EQ(r.status, 1);
}

TEST_F(ChangedSend, OptionsThatDoNotGoTogetherAreRefused) {
    DocFixture doc;
    doc.code(1, "Chleb", 1, "3");
    doc.deposit(1, "0.5");
    doc.doc.SaveDocument(path("dok.ZTX"), SectionCodes | SectionDeposits);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"send", "kody", "dok.ZTX", "--changed", "--only", "1"}, "--only"},
        {{"send", "kaucje", "dok.ZTX", "--changed", "--delete-missing"}, "tylko tabeli kody"},
        {{"send", "kody", "dok.ZTX", "--delete-missing"}, "--changed"},
        {{"send", "kody", "dok.ZTX", "--yes"}, "--changed"},
    };
    // No simulator is started: each combination is refused as a usage error (status 2), and the
    // message names the option or rule at fault.
    for (const auto& [args, part] : cases) {
        const CliResult r = runCli(dir, args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
    }
}
