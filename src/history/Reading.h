#pragma once
// One reading of a register table with its sales counters, as the sales
// history keeps it. Money is held in ten-thousandths (Currency units) and
// quantities in thousandths, so that sums over a year stay exact.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelny {

// The register a reading came from. The name, when the shop gave the
// register one, identifies it; otherwise port, register number and model do.
struct RegisterIdentity {
    std::string name;
    std::string port;
    int number = 1;
    std::string model;

    // The text the history lists and filters by ("Sklep 1", or
    // "COM1, kasa 1, ER-A235P wersja A").
    std::string key() const;
};

// The counters of one record, by table:
//   groups:   daily value, daily quantity, periodic value, periodic quantity
//   codes:    daily value, daily quantity, -, -
//   deposits: issue value, issue quantity, return value, return quantity
// Slots 0 and 2 are money, 1 and 3 quantities.
using Counters = std::array<std::int64_t, 4>;
inline bool isMoneySlot(int slot) {
    return slot % 2 == 0;
}

struct ArchivedRecord {
    int number = 0;
    std::string name; // deposits have none
    int group = 0;    // codes only
    std::int64_t price = 0;
    Counters counters{};
};

struct Reading {
    std::int64_t id = 0;     // given by the archive
    std::string takenUtc;    // "2026-12-13T04:56:03Z"
    std::string takenLocal;  // "2026-12-13 05:56:03": its day is the reading's day
    RegisterIdentity source;
    int table = 0;           // 0 groups, 1 codes, 2 deposits
    std::vector<ArchivedRecord> records;

    std::string localDay() const { return takenLocal.substr(0, 10); }
};

// A reading as listed, without its records.
struct ReadingSummary {
    std::int64_t id = 0;
    std::string takenUtc;
    std::string takenLocal;
    std::string registerKey;
    int table = 0;
    int recordCount = 0;
};

// The moment of a reading in both forms; now, or a given local time.
struct ReadingTime {
    std::string utc;
    std::string local;
};
ReadingTime readingTimeNow();
// "RRRR-MM-DD" and "GG:MM:SS" of local time; a date that does not exist
// raises EZelnyError.
ReadingTime readingTimeAt(const std::string& localDate, const std::string& localClock);

// "grupy", "kody", "kaucje".
const char* historyTableName(int table);

} // namespace zelny
