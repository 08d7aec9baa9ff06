// zelny4-cli send, read and delete-codes against zelny4-sim: documents to
// the register and back, the totals message, selections, a check failure
// and a refusal. Exchange files never outlive a command.
#include "support/SimLine.h"

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

// Each test gets a scratch folder and a tmp folder passed to the CLI as TMPDIR; every cli() call
// checks tmp is empty afterwards, so each command, failing ones included, must remove its exchange
// files.
class TransferCommands : public testing::Test {
protected:
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path tmp = dir / "tmp";

    void SetUp() override { fs::create_directories(tmp); }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }

    CliResult cli(const std::vector<std::string>& args) const {
        CliResult r = runCli(dir, args, "LC_ALL=C TMPDIR=" + shellQuote(tmp.string()));
        // The check runs after every command, so a leftover exchange file fails the very command
        // that left it.
        EXPECT_TRUE(fs::is_empty(tmp)) << "exchange file left behind by " << args.at(0);
        return r;
    }

    // Stores port and speed 19200 in the settings file, so later commands without --port and
    // --baud use this line.
    void storeSettings(const std::string& port) const {
        fs::create_directories(dir / "config" / "KWOR S.C.");
        writeBytes(dir / "config" / "KWOR S.C." / "Zelny 4.conf",
                   "[1.0]\nKasa=1\nEprom235=0\nKaucje=true\nportname=" + port + "\nbaud=19200\n");
    }

    // The document's text (the counters are written, never read back).
    std::string text(const char* name) const { return fromCp1250(readBytes(dir / name)); }

    // The sections of a saved document, as the program loads them.
    static std::vector<std::string> sectionRows(const std::string& file, int index) {
        DocFixture f;
        // The mask 1 << index loads one section only: 0 for groups, 1 for codes and 2 for
        // deposits, as the tests use it.
        f.doc.LoadDocument(file, 1 << index, true);
        return DocFixture::rows(*f.dm.TableByIndex(index));
    }
};

} // namespace

TEST_F(TransferCommands, DocumentsGoToTheRegisterAndComeBackWithTheirCounters) {
    // Seeds the simulator with one group, one code and one deposit row, each carrying counter
    // values, so reads with --counters have totals to report.
    writeBytes(dir / "kasa.txt",
               "[01]\n"
               " 1,01, 0,04,     1.50,Żółć            ,        12.00,    8.000,       150.00,"
               "  100.000,\n"
               "[11]\n"
               "   7, 1,01,     0.99,Chleb           ,         3.96,    4.000,\n"
               "[19]\n"
               "   2,00,00,     0.50,         1.00,    2.000,         0.50,    1.000,\n");
    SimLine sim(dir, {"--model", "275", "--state", path("kasa.txt")});
    storeSettings(sim.port());

    // Two codes numbered 7 are refused before anything is sent: status 1, nothing on stdout, and
    // the state file is byte for byte unchanged.
    DocFixture bad;
    bad.code(7, "Chleb", 1, "1");
    bad.code(7, "Bułka", 1, "2");
    bad.doc.SaveDocument(path("zly.ZTX"), SectionCodes);
    const std::string stateBefore = readBytes(dir / "kasa.txt");
    CliResult r = cli({"send", "kody", path("zly.ZTX")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Numery nie mogą się powtarzać.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readBytes(dir / "kasa.txt"), stateBefore);

    DocFixture doc;
    doc.group(1, "Gęślą jaźń", "A", "2.5", "1", 0);
    doc.group(2, "Pieczywo", "B", "0");
    doc.code(7, "Łódź żółta", 1, "0.99", "1");
    doc.code(12, "Ćma", 2, "10");
    doc.deposit(2, "0.75");
    doc.deposit(3, "1");
    // All three sections go into one document; each send below picks one table from it.
    doc.doc.SaveDocument(path("dok.ZTX"), SectionGroups | SectionCodes | SectionDeposits);

    r = cli({"send", "grupy", path("dok.ZTX"), "--port", sim.port(), "--baud", "19200"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Wysłano do kasy. Grupy: 2 rekordy\n");
    // No --port or --baud: the line comes from the settings stored above.
    r = cli({"send", "kody", path("dok.ZTX")}); // port and speed from the stored settings
    EXPECT_EQ(r.status, 0) << r.err;
    r = cli({"send", "kaucje", path("dok.ZTX"), "--model", "275"});
    EXPECT_EQ(r.status, 0) << r.err;

    // The totals, 12.00 daily and 150.00 periodic, come from the counters of the seeded group row.
    r = cli({"read", "grupy", "-o", path("grupy.ZTX"), "--counters"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Grupy: 2 rekordy\nŁączna odczytana sprzedaż wynosi: \ndzienna: 12.00\nokresowa: 150.00\n");
    // The loaded rows show no counter values even though the file text holds them, because
    // counters are written but never read back.
    EXPECT_EQ(sectionRows(path("grupy.ZTX"), 0),
              (std::vector<std::string>{"1|Gęślą jaźń|A|2.5|1|0|0|0|0|0", "2|Pieczywo|B|0|0|8|0|0|0|0"}));
    // The sent name stands beside the counters seeded under the old name "Żółć", so sending a
    // group replaces its data and keeps its counters.
    EXPECT_NE(
        text("grupy.ZTX")
            .find(" 1,Gęślą jaźń      ,A,     2.50,Na,0,        12.00,    8.000,       150.00,  100.000,"),
        std::string::npos)
        << text("grupy.ZTX");
    r = cli({"read", "kody", "--output", path("kody.ZTX")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Kody: 2 rekordy\n"); // no totals without counters
    EXPECT_EQ(sectionRows(path("kody.ZTX"), 1),
              (std::vector<std::string>{"7|Łódź żółta|1|0.99|1|0|0", "12|Ćma|2|10|0|0|0"}));
    // 3.96 was code 7's seeded counter; it is absent because this read had no --counters.
    EXPECT_EQ(text("kody.ZTX").find("3.96"), std::string::npos); // read without counters
    r = cli({"read", "kaucje", "-o", path("kaucje.ZTX"), "--counters"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The deposit totals 1.00 and 0.50 are the counters of the seeded deposit row.
    EXPECT_EQ(r.out, "Kaucje: 2 rekordy\nŁączna wartość\nwydania: 1.00\nzwrotow: 0.50\n");
    EXPECT_EQ(sectionRows(path("kaucje.ZTX"), 2),
              (std::vector<std::string>{"2|0.75|0|0|0|0", "3|1|0|0|0|0"}));
    EXPECT_NE(text("kaucje.ZTX").find(" 2,     0.75,         1.00,    2.000,         0.50,    1.000,"),
              std::string::npos)
        << text("kaucje.ZTX");

    // Code 12 gets a new price, 13 is new and 14 lies outside --only 12-13, so two records are
    // sent.
    DocFixture change;
    change.code(12, "Ćma", 2, "11");
    change.code(13, "Nowy", 1, "1");
    change.code(14, "Nie wysyłany", 1, "1");
    change.doc.SaveDocument(path("zmiana.ZTX"), SectionCodes);
    r = cli({"send", "kody", path("zmiana.ZTX"), "--only", "12-13"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Wysłano do kasy. Kody: 2 rekordy\n");
    // --yes skips the confirmation question; one record is deleted.
    r = cli({"delete-codes", "7", "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Skasowano w kasie. Kody: 1 rekord\n");
    r = cli({"read", "kody", "-o", path("kody.ZTX"), "--counters"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Codes 12 and 13 remain: 7 was deleted and 14 was never sent; with code 7 gone the total of
    // the sales counters is 0.00.
    EXPECT_EQ(r.out, "Kody: 2 rekordy\nŁączna odczytana sprzedaż wynosi 0.00\n");
    EXPECT_EQ(sectionRows(path("kody.ZTX"), 1),
              (std::vector<std::string>{"12|Ćma|2|11|0|0|0", "13|Nowy|1|1|0|0|0"}));
}

TEST_F(TransferCommands, ARefusedTableEndsWithTheEnginesMessageAndNoDocument) {
    // The simulated 235A has no deposit table, while the CLI is told 275 and asks for it, so the
    // register's refusal ends the command.
    SimLine sim(dir, {"--model", "235A"}); // no deposit table
    const CliResult r = cli({"read", "kaucje", "-o", path("kaucje.ZTX"), "--model", "275", "--port",
                             sim.port(), "--baud", "9600"});
    EXPECT_EQ(r.status, 1);
    // Only the last line of stderr is compared: the search for a newline starts before the
    // trailing one, so it finds the line's start.
    EXPECT_EQ(r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1),
              "ECR: Undefined file (nieprawidłowy parametr /T)\n");
    EXPECT_EQ(r.out, "");
    // A failed read writes no output document.
    EXPECT_FALSE(fs::exists(dir / "kaucje.ZTX"));
}

TEST_F(TransferCommands, ReportFromTheRegisterOrADocument) {
    writeBytes(dir / "kasa.txt",
               "[01]\n"
               " 1,01, 0,04,     1.50,Żółć            ,        12.00,    8.000,       150.00,"
               "  100.000,\n"
               "[11]\n"
               "   7, 1,01,     0.99,Chleb           ,         3.96,    4.000,\n");
    SimLine sim(dir, {"--model", "275", "--state", path("kasa.txt")});
    CliResult r = cli({"report", "grupy,kody", "--from-register", "-o", path("raport.txt"), "--port",
                       sim.port(), "--baud", "19200", "--model", "275"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string report = text("raport.txt");
    EXPECT_EQ(report.rfind("Raport rozpoczęto ", 0), 0u);
    EXPECT_NE(report.find(" 1 Żółć             "), std::string::npos) << report;
    // Report lines end in \r\n.
    EXPECT_NE(report.find("      1.50         12.00     8.000        150.00   100.000\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("\r\n   7 Chleb             1      0.99          3.96     4.000\r\n"),
              std::string::npos);
    EXPECT_NE(
        report.find("\r\n                                            3.96\r\n---\r\nRaport zakończono "),
        std::string::npos);

    // From a document: only its sections, nothing asked of the register.
    DocFixture doc;
    doc.code(12, "Ćma", 2, "10");
    doc.doc.SaveDocument(path("dok.ZTX"), SectionCodes);
    // The port does not exist, so success shows that a report from a document never contacts the
    // register.
    r = cli({"report", "kody", path("dok.ZTX"), "-o", path("raport.txt"), "--port", "/dev/zelny4-brak",
             "--model", "275"});
    ASSERT_EQ(r.status, 0) << r.err;
    report = text("raport.txt");
    EXPECT_NE(report.find("\r\n  12 Ćma               2     10.00          0.00     0.000\r\n"),
              std::string::npos)
        << report;
    // Only the document's own sections are reported.
    EXPECT_EQ(report.find("Grupy"), std::string::npos);

    // Neither --from-register nor a document is given: a usage error, status 2.
    r = cli({"report", "kody", "-o", path("raport.txt")});
    EXPECT_EQ(r.status, 2);
}

// SIGTERM and SIGHUP take the path of Ctrl+C: the transmission stops in
// order (the register ends its session and drops the unfinished write; a
// stop by the user runs no closing session), and the exchange file goes.
TEST_F(TransferCommands, TermAndHangUpSignalsStopASendInOrder) {
    // 300 codes sent at 2400 baud with --pace keep the transfer running when the signal arrives
    // 1.5 seconds later.
    DocFixture doc;
    for (int n = 1; n <= 300; ++n)
        doc.code(n, "Kod", 1, "1");
    doc.doc.SaveDocument(path("dok.ZTX"), SectionCodes);
    for (const char* signal : {"TERM", "HUP"}) {
        SCOPED_TRACE(signal);
        SimLine sim(dir, {"--model", "275", "--pace", "--baud", "2400"});
        // The CLI runs in the background of a shell so that the signal can be sent to its own pid.
        const std::string cli = std::string(std::getenv("ZELNY_BIN")) + "/zelny4-cli";
        const std::string cmd =
            "cd " + shellQuote(dir.string()) + " && { env XDG_CONFIG_HOME=" + shellQuote(path("config")) +
            " LC_ALL=C TMPDIR=" + shellQuote(tmp.string()) + " " + shellQuote(cli) +
            " send kody dok.ZTX --model 275 --baud 2400 --port " + shellQuote(sim.port()) +
            " >out.txt 2>err.txt & pid=$!; sleep 1.5; kill -" + signal +
            " $pid; wait $pid; echo $? >rc.txt; }";
        // The shell writes the CLI's exit status into rc.txt; std::system itself reports only the
        // status of the whole shell line.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // A stop by signal ends with status 1 and the same message as a stop by the user.
        EXPECT_EQ(readBytes(dir / "rc.txt"), "1\n");
        const std::string err = readBytes(dir / "err.txt");
        EXPECT_NE(err.find("Transmisja przerwana przez użytkownika"), std::string::npos) << err;
        EXPECT_EQ(readBytes(dir / "out.txt"), "");
        EXPECT_TRUE(fs::is_empty(tmp)) << "exchange file left behind";
        const std::string log = sim.log();
        // The simulator's log shows the unfinished write was dropped and the session then ended.
        EXPECT_NE(log.find("sesja zapisu przerwana, zmiany odrzucone\n"), std::string::npos) << log;
        EXPECT_NE(log.find("koniec sesji\n"), std::string::npos) << log;
    }
}
