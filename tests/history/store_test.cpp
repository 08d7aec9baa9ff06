// The SQLite archive: whole readings or nothing, deletion, the schema of
// older files brought up to date, files that are not ours refused.
#include "common/Errors.h"
#include "history/PeriodReport.h"
#include "HistoryFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace zelny::test {
namespace {

// A separate connection sees only what the store has committed; the function returns the first
// column of the first row, or -1 if there is no row.
std::int64_t queryInt(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    std::int64_t v = -1;
    if (sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

// Runs one or more statements on a separate connection, used to build files in older or foreign
// layouts before the store opens them.
void execSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST(HistoryStore, KeepsReadingsWholeAndListsThem) {
    HistoryFixture history("store");
    auto store = history.open();
    // Readings are added newest first, yet the listing returns them in time order, so the Kasa 2
    // reading comes first.
    store->addReading(makeReading({"2026-03-02 20:00:00", {{5, 100}, {7, 200}}}));
    store->addReading(makeReading({"2026-03-01 20:00:00", {{5, 50}}, "Kasa 2", 0}));
    const auto all = store->listReadings("");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].takenLocal, "2026-03-01 20:00:00"); // in time order
    EXPECT_EQ(all[0].registerKey, "Kasa 2");
    EXPECT_EQ(all[0].table, 0);
    EXPECT_EQ(all[1].recordCount, 2);
    EXPECT_EQ(store->listReadings("Kasa 1").size(), 1u);
    // Register keys are listed once each, sorted; the record table holds 2 + 1 = 3 rows.
    EXPECT_EQ(store->registers(), (std::vector<std::string>{"Kasa 1", "Kasa 2"}));
    EXPECT_EQ(queryInt(history.path, "SELECT count(*) FROM record"), 3);
    sqlite3* db = nullptr;
    sqlite3_open(history.path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // The archive file is expected to be in WAL journal mode.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST(HistoryStore, AReadingThatFailsHalfWayStoresNothing) {
    HistoryFixture history("halfway");
    auto store = history.open();
    store->addReading(makeReading({"2026-03-01 20:00:00", {{5, 100}}}));
    // The second record with the same number fails after the first is in.
    const Reading broken = makeReading({"2026-03-02 20:00:00", {{5, 100}, {6, 1}, {5, 300}}});
    EXPECT_THROW(store->addReading(broken), EZelnyError);
    EXPECT_EQ(store->listReadings("").size(), 1u);
    EXPECT_EQ(queryInt(history.path, "SELECT count(*) FROM record"), 1);
    // The archive is usable afterwards.
    store->addReading(makeReading({"2026-03-02 20:00:00", {{5, 300}}}));
    EXPECT_EQ(store->listReadings("").size(), 2u);
}

// With the middle reading deleted, 3 March is counted against 1 March: 450 - 100 = 350, from the
// one reading in range.
TEST(HistoryStore, DeletedReadingLeavesTheReports) {
    HistoryFixture history("delete");
    auto store = history.open();
    store->addReading(makeReading({"2026-03-01 20:00:00", {{5, 100}}}));
    const auto id = store->addReading(makeReading({"2026-03-02 20:00:00", {{5, 300}}}));
    store->addReading(makeReading({"2026-03-03 20:00:00", {{5, 450}}}));
    EXPECT_TRUE(store->deleteReading(id));
    // A second delete of the same id returns false.
    EXPECT_FALSE(store->deleteReading(id));
    EXPECT_EQ(queryInt(history.path, "SELECT count(*) FROM record"), 2);
    const auto report = computeReport(*store, {"Kasa 1", 1, "2026-03-02", "2026-03-03"});
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0].sales[0], 350);
    EXPECT_EQ(report.readings, 1);
}

// What the first version of the archive wrote.
const char* const kVersion1File = R"(
CREATE TABLE reading (id INTEGER PRIMARY KEY, taken_utc TEXT NOT NULL, taken_local TEXT NOT NULL,
  register TEXT NOT NULL, register_name TEXT NOT NULL, port TEXT NOT NULL,
  register_number INTEGER NOT NULL, model TEXT NOT NULL, tbl INTEGER NOT NULL);
CREATE TABLE record (reading INTEGER NOT NULL REFERENCES reading(id) ON DELETE CASCADE,
  number INTEGER NOT NULL, name TEXT NOT NULL, grp INTEGER NOT NULL, price INTEGER NOT NULL,
  c1 INTEGER NOT NULL, c2 INTEGER NOT NULL, c3 INTEGER NOT NULL, c4 INTEGER NOT NULL,
  PRIMARY KEY (reading, number)) WITHOUT ROWID;
INSERT INTO reading VALUES (1, '2026-01-10T19:00:00Z', '2026-01-10 20:00:00', 'Sklep', 'Sklep', 'COM1', 1,
  'ER-A235P', 1);
INSERT INTO record VALUES (1, 5, 'Mleko', 2, 35000, 70000, 2000, 0, 0);
INSERT INTO record VALUES (1, 6, 'Masło', 2, 60000, 120000, 2000, 0, 0);
PRAGMA user_version = 1;
)";

TEST(HistoryStore, OpensAVersion1File) {
    HistoryFixture history("v1");
    execSql(history.path, kVersion1File);
    auto store = history.open();
    // Opening the file moves it from user_version 1 to 2.
    EXPECT_EQ(queryInt(history.path, "PRAGMA user_version"), 2);
    const auto list = store->listReadings("Sklep");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].recordCount, 2);
    store->addReading(makeReading({"2026-01-11 20:00:00", {{5, 100000}}, "Sklep"}));
    const auto report = computeReport(*store, {"Sklep", 1, "2026-01-10", "2026-01-11"});
    ASSERT_EQ(report.rows.size(), 2u);
    // Record 5 reaches 100000 by the 11th; record 6 sold 120000 on the 10th only, and the report
    // spans both days.
    EXPECT_EQ(report.rows[0].sales[0], 100000); // 70000 on the 10th, 30000 more on the 11th
    EXPECT_EQ(report.rows[1].sales[0], 120000);
    EXPECT_EQ(report.byDay.size(), 2u);
    // Opened again: nothing left to migrate.
    store.reset();
    // Opening again after the store is released must succeed and still list both readings.
    EXPECT_EQ(history.open()->listReadings("").size(), 2u);
}

TEST(HistoryStore, RefusesFilesThatAreNotItsOwn) {
    HistoryFixture history("foreign");
    {
        SCOPED_TRACE("a newer schema");
        // A schema with a higher user_version is refused, and the file's version number is left at
        // 9.
        execSql(history.path, "CREATE TABLE x (a); PRAGMA user_version = 9;");
        EXPECT_THROW(history.open(), EZelnyError);
        EXPECT_EQ(queryInt(history.path, "PRAGMA user_version"), 9);
        std::filesystem::remove(history.path);
    }
    {
        SCOPED_TRACE("another program's database");
        // A database with an unrelated table and no version number is refused as well.
        execSql(history.path, "CREATE TABLE customers (a);");
        EXPECT_THROW(history.open(), EZelnyError);
        std::filesystem::remove(history.path);
    }
    {
        SCOPED_TRACE("not a database");
        // 4096 bytes of text are not a database: opening fails with a message about the history,
        // and the file's bytes stay unchanged.
        const std::string text(4096, 'x');
        writeBytes(history.path, text);
        try {
            history.open();
            ADD_FAILURE() << "opened";
        } catch (const EZelnyError& e) {
            EXPECT_NE(std::string(e.what()).find("nie jest bazą historii"), std::string::npos) << e.what();
        }
        EXPECT_EQ(readBytes(history.path), text);
    }
}

} // namespace
} // namespace zelny::test
