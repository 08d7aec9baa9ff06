// The sales history in an SQLite file: WAL journal, one transaction per
// reading, the schema version in user_version and a migration for each step.
#include "history/HistoryStore.h"

#include "common/Errors.h"
#include "common/Format.h"
#include "common/UserFolders.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace zelny {

namespace {

namespace fs = std::filesystem;

// Version 1 kept readings and their records. Version 2 adds the reading's
// day and record count with the index the period reports go through.
// Version 3 adds what each register is known to hold (the mirror).
constexpr int kSchemaVersion = 3;

// Each record belongs to one reading and is keyed by (reading, number), so a reading cannot hold
// two records with the same number. While foreign keys are on, deleting a reading cascades to its
// records.
const char* const kSchema1 = R"(
CREATE TABLE reading (
  id INTEGER PRIMARY KEY,
  taken_utc TEXT NOT NULL,
  taken_local TEXT NOT NULL,
  register TEXT NOT NULL,
  register_name TEXT NOT NULL,
  port TEXT NOT NULL,
  register_number INTEGER NOT NULL,
  model TEXT NOT NULL,
  tbl INTEGER NOT NULL
);
CREATE TABLE record (
  reading INTEGER NOT NULL REFERENCES reading(id) ON DELETE CASCADE,
  number INTEGER NOT NULL,
  name TEXT NOT NULL,
  grp INTEGER NOT NULL,
  price INTEGER NOT NULL,
  c1 INTEGER NOT NULL, c2 INTEGER NOT NULL, c3 INTEGER NOT NULL, c4 INTEGER NOT NULL,
  PRIMARY KEY (reading, number)
) WITHOUT ROWID;
)";

// The counters of each reading also go into one packed row, written in the
// same transaction as its records: a year's report then reads 365 rows
// instead of 1.28 million.
const char* const kMigrationTo2 = R"(
CREATE TABLE reading_counters (
  reading INTEGER PRIMARY KEY REFERENCES reading(id) ON DELETE CASCADE,
  packed BLOB NOT NULL
);
ALTER TABLE reading ADD COLUMN local_day TEXT NOT NULL DEFAULT '';
ALTER TABLE reading ADD COLUMN record_count INTEGER NOT NULL DEFAULT 0;
UPDATE reading SET local_day = substr(taken_local, 1, 10),
  record_count = (SELECT count(*) FROM record WHERE record.reading = reading.id);
CREATE INDEX reading_by_day ON reading (register, tbl, local_day, taken_utc);
)";

// Per register and table: when and how (0 read, 1 send) its content was
// learnt, and each record as the line the register is sent.
const char* const kMigrationTo3 = R"(
CREATE TABLE mirror (
  register TEXT NOT NULL,
  tbl INTEGER NOT NULL,
  learnt_utc TEXT NOT NULL,
  learnt_local TEXT NOT NULL,
  source INTEGER NOT NULL,
  PRIMARY KEY (register, tbl)
) WITHOUT ROWID;
CREATE TABLE mirror_record (
  register TEXT NOT NULL,
  tbl INTEGER NOT NULL,
  number INTEGER NOT NULL,
  line TEXT NOT NULL,
  PRIMARY KEY (register, tbl, number)
) WITHOUT ROWID;
)";

// Per record in number order: the number (4 bytes) and the four counters
// (8 bytes each), little-endian.
constexpr std::size_t kPackedRecord = 4 + 4 * 8;

// Writes the low `bytes` bytes of v, lowest first: v = 513 with bytes = 2 appends 0x01 and then
// 0x02.
void putLittleEndian(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads back what putLittleEndian wrote by walking from the highest byte down and shifting each
// one in: bytes 0x01, 0x02 give (0x02 << 8) | 0x01 = 513.
std::uint64_t getLittleEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Sorts by record number and lays out each record as kPackedRecord bytes, so three records make a
// 108-byte blob and readers get records in number order. An empty list gives an empty blob. The
// records arrive by value because they are sorted in place.
std::string packCounters(std::vector<std::pair<int, Counters>> records) {
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string packed;
    packed.reserve(records.size() * kPackedRecord);
    for (const auto& [number, counters] : records) {
        putLittleEndian(packed, static_cast<std::uint32_t>(number), 4);
        for (const std::int64_t c : counters)
            putLittleEndian(packed, static_cast<std::uint64_t>(c), 8);
    }
    return packed;
}

// Owns one prepared statement on the store's connection and finalizes it on destruction; copying
// is forbidden so that it is finalized only once. Setters return *this so binds can chain, and a
// failed prepare raises the store's error with SQLite's message.
class Statement {
public:
    Statement(sqlite3* db, const char* sql, const std::string& path) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw EZelnyError(formatText("Błąd historii sprzedaży \"%s\": %s", {path, sqlite3_errmsg(db)}));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& bindBlob(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go away before the step.
        sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // The view points into SQLite's own buffer and holds only until the next step, reset or
    // finalize. A NULL column gives an empty view.
    std::basic_string_view<unsigned char> blob(int i) const {
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, i));
        return {p, p ? static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)) : 0u};
    }
    Statement& bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True while a row is there; a failure raises.
    bool step(const std::string& path) {
        // Any code other than a row or done raises with the connection's message, including busy
        // once the timeout has run out.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw EZelnyError(formatText("Błąd historii sprzedaży \"%s\": %s", {path, sqlite3_errmsg(db_)}));
    }
    // The result code itself, for a caller that tells failures apart.
    int stepRaw() { return sqlite3_step(stmt_); }
    // Rewinds the statement and drops its bindings so it can run again with new values; loops call
    // it after each step.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::int64_t integer(int i) const { return sqlite3_column_int64(stmt_, i); }
    // A NULL column yields an empty string. The length comes from column_bytes, so embedded zero
    // bytes are kept.
    std::string text(int i) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))) : std::string();
    }
    // Works like text but makes no copy: the view dies with the next step or reset, so a consumer
    // must copy whatever it keeps.
    std::string_view textView(int i) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
                 : std::string_view();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One connection per store, used by one thread at a time.
class SqliteHistoryStore : public HistoryStore {
public:
    // Opens or creates the file, sets up the connection and brings the schema to the current
    // version. Any failure closes the connection and rethrows, so no half-open store escapes.
    explicit SqliteHistoryStore(std::string path) : path_(std::move(path)) {
        std::error_code ec;
        // A missing parent folder is created here. Its error is ignored because the open below
        // reports the failure.
        fs::create_directories(fs::path(path_).parent_path(), ec);
        if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) !=
            SQLITE_OK) {
            // sqlite3_open_v2 may leave a handle even on failure; that handle carries the message
            // and still has to be closed. With no handle, a fixed reason is used instead.
            const std::string reason = db_ ? sqlite3_errmsg(db_) : "brak pamięci";
            sqlite3_close(db_);
            throw EZelnyError(
                formatText("Nie można otworzyć historii sprzedaży \"%s\": %s", {path_, reason}));
        }
        try {
            // Another program (the desktop and the CLI at once) may be writing.
            sqlite3_busy_timeout(db_, 10000);
            // SQLite keeps foreign keys off by default and sets them per connection, so the ON
            // DELETE CASCADE clauses in the schema take effect only after this.
            exec("PRAGMA foreign_keys = ON");
            checkIsDatabase();
            exec("PRAGMA journal_mode = WAL");
            // A reading that was committed survives a crash of the PC too.
            exec("PRAGMA synchronous = FULL");
            // A year's report reads the file through; mapped, it is not copied page by page.
            exec("PRAGMA mmap_size = 1073741824");
            migrate();
        } catch (...) {
            sqlite3_close(db_);
            throw;
        }
    }
    ~SqliteHistoryStore() override { sqlite3_close(db_); }

    // Stores the reading row, its records and its packed counters in one write transaction and
    // returns the new reading id. Any throw before commit rolls back all three, so a reading is
    // stored whole or not at all.
    std::int64_t addReading(const Reading& r) override {
        Transaction transaction(*this);
        Statement reading(db_,
                          "INSERT INTO reading (taken_utc, taken_local, register, register_name, port, "
                          "register_number, model, tbl, local_day, record_count) VALUES (?,?,?,?,?,?,?,?,?,?)",
                          path_);
        reading.bind(1, r.takenUtc)
            .bind(2, r.takenLocal)
            .bind(3, r.source.key())
            .bind(4, r.source.name)
            .bind(5, r.source.port)
            .bind(6, r.source.number)
            .bind(7, r.source.model)
            .bind(8, r.table)
            .bind(9, r.localDay())
            .bind(10, static_cast<std::int64_t>(r.records.size()));
        reading.step(path_);
        // The id of the reading row just inserted; each record and the packed row refer to it.
        const std::int64_t id = sqlite3_last_insert_rowid(db_);
        Statement record(db_,
                         "INSERT INTO record (reading, number, name, grp, price, c1, c2, c3, c4) "
                         "VALUES (?,?,?,?,?,?,?,?,?)",
                         path_);
        for (const ArchivedRecord& a : r.records) {
            record.bind(1, id).bind(2, a.number).bind(3, a.name).bind(4, a.group).bind(5, a.price);
            for (int i = 0; i < 4; ++i)
                record.bind(6 + i, a.counters[static_cast<std::size_t>(i)]);
            // The raw code tells a duplicate record number, which breaks the (reading, number)
            // key, apart from other failures. Both cases throw and roll back.
            if (record.stepRaw() != SQLITE_DONE) {
                if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_PRIMARYKEY)
                    throw EZelnyError(formatText(
                        "Odczyt zawiera dwa razy rekord numer %d; nie zapisano go w historii sprzedaży.",
                        {a.number}));
                fail();
            }
            record.reset();
        }
        // The same counters again, as (number, counters) pairs, for the packed row that
        // walkReadings reads.
        std::vector<std::pair<int, Counters>> counters;
        counters.reserve(r.records.size());
        for (const ArchivedRecord& a : r.records)
            counters.emplace_back(a.number, a.counters);
        storePacked(id, packCounters(std::move(counters)));
        transaction.commit();
        return id;
    }

    // Removes a reading with its records and packed counters and reports whether the reading
    // existed. The reading row goes last, so sqlite3_changes counts only that delete; an unknown
    // id gives false and changes nothing.
    bool deleteReading(std::int64_t id) override {
        Transaction transaction(*this);
        Statement records(db_, "DELETE FROM record WHERE reading = ?", path_);
        records.bind(1, id).step(path_);
        Statement packed(db_, "DELETE FROM reading_counters WHERE reading = ?", path_);
        packed.bind(1, id).step(path_);
        Statement reading(db_, "DELETE FROM reading WHERE id = ?", path_);
        reading.bind(1, id).step(path_);
        const bool found = sqlite3_changes(db_) > 0;
        transaction.commit();
        return found;
    }

    // An empty key matches every register. Readings come oldest first by UTC time, with ties
    // broken by id.
    std::vector<ReadingSummary> listReadings(const std::string& registerKey) override {
        Statement s(db_,
                    "SELECT id, taken_utc, taken_local, register, tbl, record_count FROM reading "
                    "WHERE ?1 = '' OR register = ?1 ORDER BY taken_utc, id",
                    path_);
        s.bind(1, registerKey);
        std::vector<ReadingSummary> list;
        while (s.step(path_))
            list.push_back(summaryOf(s));
        return list;
    }

    // Each register key that has at least one reading, in sorted order.
    std::vector<std::string> registers() override {
        Statement s(db_, "SELECT DISTINCT register FROM reading ORDER BY register", path_);
        std::vector<std::string> list;
        while (s.step(path_))
            list.push_back(s.text(0));
        return list;
    }

    // Feeds the consumer the last reading before fromDay, flagged as outside the period, then
    // every reading from fromDay to toDay inclusive. Each reading is followed by its records from
    // the packed row, and finally come the details of each record held by the period's readings.
    // Day strings are compared as text against local_day.
    void walkReadings(const std::string& registerKey, int table, const std::string& fromDay,
                      const std::string& toDay, ReadingConsumer& consumer) override {
        // A snapshot: a reading stored meanwhile is either all in or all out.
        Transaction transaction(*this, false);
        // Each entry pairs a reading's summary with whether it lies in the period. The reading
        // before the period is passed with false, so the consumer can tell it apart.
        std::vector<std::pair<ReadingSummary, bool>> readings;
        {
            Statement before(db_,
                             "SELECT id, taken_utc, taken_local, register, tbl, record_count FROM reading "
                             "WHERE register = ? AND tbl = ? AND local_day < ? "
                             "ORDER BY local_day DESC, taken_utc DESC, id DESC LIMIT 1",
                             path_);
            before.bind(1, registerKey).bind(2, table).bind(3, fromDay);
            // At most one reading before the period: the latest by day, then by UTC time, then by
            // id.
            if (before.step(path_)) readings.emplace_back(summaryOf(before), false);
            Statement in(db_,
                         "SELECT id, taken_utc, taken_local, register, tbl, record_count FROM reading "
                         "WHERE register = ? AND tbl = ? AND local_day >= ? AND local_day <= ? "
                         "ORDER BY local_day, taken_utc, id",
                         path_);
            in.bind(1, registerKey).bind(2, table).bind(3, fromDay).bind(4, toDay);
            while (in.step(path_))
                readings.emplace_back(summaryOf(in), true);
        }
        // A reading before the period with no period reading to compare against is dropped, so an
        // empty period gives the consumer nothing at all.
        if (readings.size() == 1 && !readings.front().second) readings.clear();
        Statement packed(db_, "SELECT packed FROM reading_counters WHERE reading = ?", path_);
        // 0 means not held in the period, 1 means held with its details still owed, and 2 means
        // its details were delivered.
        std::vector<char> seen; // by number: held by a reading of the period
        for (const auto& [summary, inPeriod] : readings) {
            consumer.reading(summary, inPeriod);
            packed.bind(1, summary.id);
            const bool found = packed.step(path_);
            const auto data = found ? packed.blob(0) : std::basic_string_view<unsigned char>();
            // A reading with no packed row, or one whose length is not a whole number of 36-byte
            // records, is reported as damaged history, and the read transaction rolls back.
            if (!found || data.size() % kPackedRecord != 0)
                throw EZelnyError(formatText("Historia sprzedaży \"%s\" jest uszkodzona (odczyt %d).",
                                             {path_, static_cast<long long>(summary.id)}));
            Counters counters{};
            for (std::size_t at = 0; at < data.size(); at += kPackedRecord) {
                const auto number = static_cast<int>(getLittleEndian(data.data() + at, 4));
                for (std::size_t i = 0; i < counters.size(); ++i)
                    counters[i] = static_cast<std::int64_t>(getLittleEndian(data.data() + at + 4 + 8 * i, 8));
                consumer.record(number, counters);
                // Only period readings mark a number, so a record held only by the reading before
                // the period gets no details.
                if (inPeriod) {
                    if (static_cast<std::size_t>(number) >= seen.size()) seen.resize(static_cast<std::size_t>(number) + 1);
                    seen[static_cast<std::size_t>(number)] = 1;
                }
            }
            packed.reset();
        }
        // The details of every record of the period from the last reading
        // holding it: nearly always all from the period's last reading.
        std::size_t missing = static_cast<std::size_t>(std::count(seen.begin(), seen.end(), 1));
        Statement details(db_, "SELECT number, name, grp, price FROM record WHERE reading = ? ORDER BY number", path_);
        // Walks back from the latest period reading and stops at the reading before the period, or
        // once every owed number has been delivered. Each record's details therefore come from the
        // most recent reading that holds it.
        for (auto it = readings.rbegin(); it != readings.rend() && missing > 0 && it->second; ++it) {
            details.bind(1, it->first.id);
            while (details.step(path_)) {
                const auto number = static_cast<std::size_t>(details.integer(0));
                // Numbers beyond seen, or already delivered, are skipped, so the details of a
                // later reading win over an older one's.
                if (number >= seen.size() || seen[number] != 1) continue;
                seen[number] = 2;
                --missing;
                // The name is a view into the current row and is valid only during this call; the
                // trailing field is left empty.
                consumer.details({static_cast<int>(number), details.textView(1),
                                  static_cast<int>(details.integer(2)), details.integer(3), {}});
            }
            details.reset();
        }
        // Ends the read snapshot; nothing was written.
        transaction.commit();
    }

    // Returns nothing when the register and table have no head row. Otherwise it returns the
    // head's times and source with every record line, read in one transaction so that head and
    // records agree.
    std::optional<MirrorState> mirror(const std::string& registerKey, int table) override {
        Transaction transaction(*this, false);
        Statement head(db_, "SELECT learnt_utc, learnt_local, source FROM mirror WHERE register = ? AND tbl = ?",
                       path_);
        head.bind(1, registerKey).bind(2, table);
        if (!head.step(path_)) return std::nullopt;
        // Any nonzero source reads as Send and zero as Read, matching the 1 or 0 that
        // replaceMirror stores.
        MirrorState state{head.text(0), head.text(1), head.integer(2) ? MirrorSource::Send : MirrorSource::Read, {}};
        Statement records(db_, "SELECT number, line FROM mirror_record WHERE register = ? AND tbl = ?", path_);
        records.bind(1, registerKey).bind(2, table);
        while (records.step(path_))
            state.records.emplace(static_cast<int>(records.integer(0)), records.text(1));
        transaction.commit();
        return state;
    }

    // Swaps out the whole known content in one write transaction. The old record lines go first,
    // so a number missing from state.records does not survive; then the head is inserted or
    // replaced and the new lines are stored.
    void replaceMirror(const std::string& registerKey, int table, const MirrorState& state) override {
        Transaction transaction(*this);
        Statement old(db_, "DELETE FROM mirror_record WHERE register = ? AND tbl = ?", path_);
        old.bind(1, registerKey).bind(2, table).step(path_);
        Statement head(db_,
                       "INSERT OR REPLACE INTO mirror (register, tbl, learnt_utc, learnt_local, source) "
                       "VALUES (?,?,?,?,?)",
                       path_);
        head.bind(1, registerKey).bind(2, table).bind(3, state.learntUtc).bind(4, state.learntLocal);
        head.bind(5, state.source == MirrorSource::Send ? 1 : 0).step(path_);
        storeMirrorRecords(registerKey, table, state.records);
        transaction.commit();
    }

    // Applies one send to a mirror that is already known: the head takes the new time and source
    // Send, deleted numbers are removed, and sent lines are inserted or replace their own.
    void updateMirror(const std::string& registerKey, int table, const std::string& learntUtc,
                      const std::string& learntLocal, const MirrorRecords& sent,
                      const std::vector<int>& deleted) override {
        Transaction transaction(*this);
        Statement head(db_,
                       "UPDATE mirror SET learnt_utc = ?, learnt_local = ?, source = 1 "
                       "WHERE register = ? AND tbl = ?",
                       path_);
        head.bind(1, learntUtc).bind(2, learntLocal).bind(3, registerKey).bind(4, table).step(path_);
        // Returning before commit lets the Transaction destructor roll back. The UPDATE matched no
        // row, so nothing is lost.
        if (sqlite3_changes(db_) == 0) return; // not known as a whole: stays unknown
        Statement remove(db_, "DELETE FROM mirror_record WHERE register = ? AND tbl = ? AND number = ?", path_);
        // Deletions run before the sent lines are stored, so a number that is both deleted and
        // sent ends up with its sent line.
        for (const int number : deleted) {
            remove.bind(1, registerKey).bind(2, table).bind(3, number).step(path_);
            remove.reset();
        }
        storeMirrorRecords(registerKey, table, sent);
        transaction.commit();
    }

private:
    // INSERT OR REPLACE overwrites a line already stored under the same (register, tbl, number)
    // key. Callers supply the transaction.
    void storeMirrorRecords(const std::string& registerKey, int table, const MirrorRecords& records) {
        Statement s(db_, "INSERT OR REPLACE INTO mirror_record (register, tbl, number, line) VALUES (?,?,?,?)",
                    path_);
        for (const auto& [number, line] : records) {
            s.bind(1, registerKey).bind(2, table).bind(3, number).bind(4, line).step(path_);
            s.reset();
        }
    }

    // BEGIN IMMEDIATE for a write, so that two writers wait for each other
    // instead of failing half way; rolled back unless committed.
    class Transaction {
    public:
        // Plain BEGIN is deferred: a read transaction takes no lock until its first select. In WAL
        // mode it then reads one consistent snapshot.
        Transaction(SqliteHistoryStore& store, bool write = true) : store_(store) {
            store_.exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
        }
        // The rollback goes straight to sqlite3_exec and ignores its result, so a destructor
        // running during unwinding never throws.
        ~Transaction() {
            if (!done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // A failing COMMIT throws before done_ is set, so the destructor still rolls back.
        void commit() {
            store_.exec("COMMIT");
            done_ = true;
        }

    private:
        SqliteHistoryStore& store_;
        bool done_ = false;
    };

    // The reading must already exist, since the packed row refers to it and is keyed by it; a
    // second call for the same id fails.
    void storePacked(std::int64_t id, const std::string& packed) {
        Statement s(db_, "INSERT INTO reading_counters (reading, packed) VALUES (?, ?)", path_);
        s.bind(1, id).bindBlob(2, packed).step(path_);
    }

    // The packed counters of readings stored before they were kept.
    void packStoredReadings() {
        // The ids are collected first, so the scan of readings has finished before any packed row
        // is written. Each reading's records are then packed the same way addReading packs them.
        Statement readings(db_, "SELECT id FROM reading", path_);
        std::vector<std::int64_t> ids;
        while (readings.step(path_))
            ids.push_back(readings.integer(0));
        Statement records(db_, "SELECT number, c1, c2, c3, c4 FROM record WHERE reading = ?", path_);
        for (const std::int64_t id : ids) {
            std::vector<std::pair<int, Counters>> counters;
            records.bind(1, id);
            while (records.step(path_))
                counters.emplace_back(static_cast<int>(records.integer(0)),
                                      Counters{records.integer(1), records.integer(2), records.integer(3),
                                               records.integer(4)});
            records.reset();
            storePacked(id, packCounters(std::move(counters)));
        }
    }

    // The column order must match the SELECT lists in listReadings and walkReadings: id,
    // taken_utc, taken_local, register, tbl, record_count.
    static ReadingSummary summaryOf(const Statement& s) {
        return {s.integer(0), s.text(1), s.text(2), s.text(3), static_cast<int>(s.integer(4)),
                static_cast<int>(s.integer(5))};
    }

    // Raises with the path and SQLite's latest message; it serves every failure that is not worth
    // telling apart.
    [[noreturn]] void fail() const {
        throw EZelnyError(formatText("Błąd historii sprzedaży \"%s\": %s", {path_, sqlite3_errmsg(db_)}));
    }

    // sqlite3_exec runs each statement of a multi-statement text in turn, which kSchema1 and the
    // migrations rely on.
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }

    // A file that is not a database is refused before anything is written to it.
    void checkIsDatabase() {
        // Reading sqlite_master makes SQLite read the file, so a file in another format fails here
        // with SQLite's error.
        if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EZelnyError(formatText("Plik \"%s\" nie jest bazą historii sprzedaży: %s",
                                         {path_, sqlite3_errmsg(db_)}));
    }

    // A fresh file reports 0, as does an existing file that was never versioned.
    int userVersion() {
        Statement s(db_, "PRAGMA user_version", path_);
        return s.step(path_) ? static_cast<int>(s.integer(0)) : 0;
    }

    // Brings the file to kSchemaVersion step by step in one write transaction, so two programs
    // opening it at once cannot both upgrade it. A version-1 file, for example, gets migration 2,
    // its packed rows and migration 3, and then user_version 3.
    void migrate() {
        Transaction transaction(*this);
        const int version = userVersion();
        // A schema newer than this code knows is refused rather than written to.
        if (version > kSchemaVersion)
            throw EZelnyError(formatText(
                "Historia sprzedaży \"%s\" pochodzi z nowszej wersji programu (schemat %d, znany %d).",
                {path_, version, kSchemaVersion}));
        if (version == kSchemaVersion) return;
        // Version 0 with tables present means some other database; only a file with no tables gets
        // the first schema.
        if (version == 0) {
            Statement tables(db_, "SELECT count(*) FROM sqlite_master", path_);
            if (tables.step(path_) && tables.integer(0) != 0)
                throw EZelnyError(
                    formatText("Plik \"%s\" zawiera inną bazę niż historia sprzedaży.", {path_}));
            exec(kSchema1);
        }
        if (version < 2) {
            exec(kMigrationTo2);
            // Readings stored under version 1 have no packed rows yet; without this step,
            // walkReadings would report them as damaged.
            packStoredReadings();
        }
        if (version < 3) exec(kMigrationTo3);
        // Set last and inside the transaction, so a failed step leaves the old version in place
        // and the upgrade runs again on the next open.
        exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        transaction.commit();
    }

    std::string path_;
    sqlite3* db_ = nullptr;
};

} // namespace

// The history file in the program's data folder.
std::string defaultHistoryPath() {
    return (programDataFolder() / "historia.sqlite").string();
}

// Each call opens its own connection and runs the schema check; RegisterMirror, for one, opens a
// store per operation.
std::unique_ptr<HistoryStore> openHistoryStore(const std::string& path) {
    return std::make_unique<SqliteHistoryStore>(path);
}

} // namespace zelny
