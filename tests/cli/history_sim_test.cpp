// zelny4-cli history against zelny4-sim: readings with counters archived,
// a period report across a reset, and an archive that survives being killed
// in the middle of a write.
#include "docfile/FileIo.h"
#include "exchange/SpreadsheetExport.h"
#include "support/SimLine.h"

#include <sqlite3.h>

#include <map>
#include <random>

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

class HistoryCommands : public testing::Test {
protected:
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());

    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
    // The archive file sits under the folder the last test hands its children as XDG_DATA_HOME, so
    // queryTexts opens the same file the killed and final imports wrote.
    std::string database() const { return (dir / "data" / "KWOR S.C." / "Zelny 4" / "historia.sqlite").string(); }
    CliResult cli(const std::vector<std::string>& args) const { return runCli(dir, args); }

    // The daily value of every record of a document read with counters.
    static std::map<int, Currency> dailyValues(const std::string& file, int index) {
        // Keeps the counters when loading, and loads only the section whose bit is set in 1 <<
        // index. It then maps each record's Numer to its LDW value, so a repeated number keeps the
        // last row's value.
        DocFixture f({KindA235, 0, true}, '.');
        keepCountersOnLoad(f.doc, f.doc.numberFormat());
        f.doc.LoadDocument(file, 1 << index, true);
        Table& t = *f.dm.TableByIndex(index);
        std::map<int, Currency> values;
        for (int row = 0; row < t.recordCount(); ++row)
            values[static_cast<int>(t.integerAt(row, "Numer"))] = std::get<Currency>(t.valueAt(row, "LDW"));
        return values;
    }

    // Opens the archive for each call and gathers the first column of every result row as text.
    // The EXPECT checks report a failed open or prepare without stopping the test.
    std::vector<std::string> queryTexts(const char* sql) const {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        std::vector<std::string> out;
        while (sqlite3_step(s) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }
};

// Currency units are ten-thousandths, and the text uses a decimal comma as the report does.
// Example: units 123450 give 1234 hundredths, printed as "12,34".
std::string money(Currency c) {
    const long long hundredths = c.units / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%lld,%02lld", hundredths / 100, hundredths % 100);
    return text;
}

// The register starts with eight codes, numbered 3, 6, … 24, each priced 1.50 with zero counters.
// Two sessions with different demo-sales seeds are then read with --register Sklep, and the period
// report must add their sales across the counter reset.
TEST_F(HistoryCommands, ReadingsAcrossAResetMakeThePeriodsSales) {
    std::map<int, Currency> first, second;
    std::string state = "[11]\n";
    // Numbers step by three, so a code's number and its name index differ: number 9 is "Kod 3".
    for (int n = 1; n <= 8; ++n) {
        char line[80];
        std::snprintf(line, sizeof line, "%4d, 1,01,     1.50,Kod %-12d,         0.00,    0.000,\n", n * 3, n);
        state += line;
    }
    writeBytes(dir / "kasa.txt", state);
    {
        SimLine sim(dir, {"--state", path("kasa.txt"), "--demo-sales", "--seed", "7"});
        CliResult r = cli({"read", "kody", "-o", path("kody1.ZTX"), "--counters", "--port", sim.port(),
                           "--register", "Sklep"});
        ASSERT_EQ(r.status, 0) << r.err;
        first = dailyValues(path("kody1.ZTX"), 1);
        // This reading of grupy is kept out of the archive, which is why history list below
        // expects only the two kody readings.
        r = cli({"read", "grupy", "-o", path("grupy.ZTX"), "--counters", "--port", sim.port(), "--no-history"});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    {
        // The daily report reset the counters; new sales since.
        SimLine sim(dir, {"--state", path("kasa.txt"), "--demo-sales", "--seed", "8"});
        CliResult r = cli({"read", "kody", "-o", path("kody2.ZTX"), "--counters", "--port", sim.port(),
                           "--register", "Sklep"});
        ASSERT_EQ(r.status, 0) << r.err;
        second = dailyValues(path("kody2.ZTX"), 1);
    }
    // With no codes read, the sales loop and the reset check below would prove nothing.
    ASSERT_FALSE(first.empty());

    CliResult r = cli({"history", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = splitLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out; // the read with --no-history is not there
    // Each line starts with a "YYYY-MM-DD HH:MM:SS" stamp, 19 characters long. After it come
    // tab-separated register, table and record count.
    for (const auto line : lines) {
        EXPECT_TRUE(line.size() > 20 && line[4] == '-' && line[10] == ' ' && line[13] == ':') << line;
        EXPECT_EQ(line.substr(19), "\tSklep\tkody\t" + std::to_string(first.size())) << line;
    }

    std::string expected = "Numer;Nazwa;Wartość;Ilość\n";
    int resets = 0;
    Currency total;
    std::map<int, Currency> sales;
    // A reading lower than the one before means the counters were reset, so the period sold the
    // whole first reading plus the second. Otherwise the second reading already includes the
    // first. Example: 4.50 then 1.50 gives 6.00; 4.50 then 7.50 gives 7.50.
    for (const auto& [number, before] : first) {
        const Currency after = second.at(number);
        resets += after < before;
        const Currency sold{before.units + (after < before ? after.units : after.units - before.units)};
        sales[number] = sold;
        total.units += sold.units;
    }
    // Without at least one drop, the report would never be tested across a reset.
    EXPECT_GT(resets, 0) << "the second reading shows no reset";
    // The wide date range covers both readings whatever day the test runs.
    r = cli({"history", "report", "--from", "2000-01-01", "--to", "2100-12-31", "--table", "kody", "-o",
             path("okres.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = readBytes(dir / "okres.csv");
    // The CSV must begin with the UTF-8 byte order mark.
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const std::string body = csv.substr(3);
    const auto rows = splitLines(body);
    // The file holds one header row plus one row per code of the first reading.
    ASSERT_EQ(rows.size(), first.size() + 1);
    EXPECT_EQ(rows[0], "Numer;Nazwa;Wartość;Ilość");
    Currency reported;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::string row(rows[i]);
        const int number = std::stoi(row);
        // The value is the third field: skip Numer and Nazwa. Example: "3;Kod 1;6,00;4" gives
        // "6,00;4", cut to "6,00".
        const auto value = row.substr(row.find(';', row.find(';') + 1) + 1);
        EXPECT_EQ(value.substr(0, value.find(';')), money(sales.at(number))) << row;
        // Adds the expected sale of each listed number, so the total matches only if the rows'
        // numbers cover the codes with their weights.
        reported.units += sales.at(number).units;
    }
    EXPECT_EQ(reported, total);

    // The three best, on the terminal.
    r = cli({"history", "report", "--from", "2000-01-01", "--to", "2100-12-31", "--table", "kody", "--top", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --top 3, the output is a header plus three rows.
    EXPECT_EQ(splitLines(r.out).size(), 4u) << r.out;
}

// Usage errors end with status 2. The case that finds no reading ends with 1, and must run while
// the archive is still empty, before the import further down.
TEST_F(HistoryCommands, UsageAndRefusals) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {{"history", "report", "--from", "2026-03-01", "--table", "kody"}, 2, "--from, --to i --table"},
        {{"history", "report", "--from", "2026-03-05", "--to", "2026-03-01", "--table", "kody"}, 2, "poprzedza"},
        {{"history", "report", "--from", "2026-02-30", "--to", "2026-03-01", "--table", "kody"}, 2, "2026-02-30"},
        {{"history", "report", "--from", "2026-03-01", "--to", "2026-03-01", "--table", "kody", "--top", "0"}, 2,
         "--top"},
        {{"history", "report", "--from", "2026-03-01", "--to", "2026-03-01", "--table", "kody", "-o", "a.txt"}, 2,
         ".csv"},
        {{"history", "report", "--from", "2026-03-01", "--to", "2026-03-01", "--table", "kody"}, 1,
         "żadnego odczytu"},
        {{"history", "import", "dok.ZTX"}, 2, "--date"},
        {{"history", "import", "dok.ZTX", "--date", "2026-13-01"}, 2, "2026-13-01"},
        {{"history", "delete"}, 2, "delete"},
        {{"read", "kody", "-o", "x.ZTX", "--no-history"}, 2, "--counters"},
    };
    for (const Case& c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[1] << " " << r.err;
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    }
    // A report into something that is not a regular file is refused.
    DocFixture doc;
    doc.code(5, "Cola", 1, "2.5");
    doc.doc.SaveDocument(path("dok.ZTX"), SectionCodes);
    ASSERT_EQ(cli({"history", "import", path("dok.ZTX"), "--date", "2026-03-01", "--register", "A"}).status, 0);
    fs::create_directory(dir / "folder.csv");
    const CliResult r = cli({"history", "report", "--from", "2026-03-01", "--to", "2026-03-01", "--table", "kody",
                             "-o", path("folder.csv")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(fs::is_directory(dir / "folder.csv"));
}

// Imports of 3500 codes are started 25 times and killed with SIGKILL after 5 to 150 ms. The fixed
// seed repeats the same delays on every run.
TEST_F(HistoryCommands, ImportKilledHalfWayLeavesTheArchiveWhole) {
    DocFixture doc;
    // Each code gets a distinct LDW of n.50 and an LDI of 2, so every record carries counters.
    for (int n = 1; n <= 3500; ++n) {
        Table& t = doc.dm.MDKody;
        t.append();
        t.setInteger("Numer", n);
        t.setString("Nazwa", "Kod " + std::to_string(n));
        t.setInteger("Grupa", 1 + n % 8);
        t.setText("Cena", "1.25");
        t.setText("LDW", std::to_string(n) + ".50");
        t.setText("LDI", "2");
        t.post();
    }
    doc.doc.SaveDocument(path("duzy.ZTX"), SectionCodes);
    const std::string program = std::string(std::getenv("ZELNY_BIN")) + "/zelny4-cli";
    const std::string data = (dir / "data").string(), config = (dir / "config").string();
    std::mt19937 random(42);
    std::uniform_int_distribution<int> delay(5, 150);
    // Each child runs the real program and is killed without warning, then reaped before the next
    // one starts. Two imports therefore never overlap.
    for (int i = 0; i < 25; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Points the child's archive at the test folder, the path database() reads.
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // The date cycles through days 1 to 28, so every date is valid.
            const std::string file = path("duzy.ZTX"), date = "2026-01-" + std::to_string(1 + i % 28);
            execl(program.c_str(), program.c_str(), "history", "import", file.c_str(), "--date", date.c_str(),
                  "--register", "Sklep", static_cast<char*>(nullptr));
            // Reached only if execl fails.
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The archive takes the next reading...
    const CliResult r = cli({"history", "import", path("duzy.ZTX"), "--date", "2026-02-01", "--register", "Sklep"});
    ASSERT_EQ(r.status, 0) << r.err;
    // ...and is consistent.
    EXPECT_EQ(queryTexts("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    // Every reading there is whole.
    EXPECT_EQ(queryTexts("SELECT count(*) FROM reading WHERE record_count <> 3500 OR record_count <> "
                         "(SELECT count(*) FROM record WHERE record.reading = reading.id)"),
              std::vector<std::string>{"0"});
    // No record may point to a reading that is not there.
    EXPECT_EQ(queryTexts("SELECT count(*) FROM record WHERE reading NOT IN (SELECT id FROM reading)"),
              std::vector<std::string>{"0"});
    // Every reading needs a counters row of 36 bytes for each of its 3500 records.
    EXPECT_EQ(queryTexts("SELECT count(*) FROM reading WHERE id NOT IN (SELECT reading FROM reading_counters "
                         "WHERE length(packed) = 36 * 3500)"),
              std::vector<std::string>{"0"});
}

} // namespace
