#pragma once
// The one way into the sales history's database. Everything above it (the
// reports, the CLI, the window) sees only this interface, so that another
// database (a server shared by several PCs) can stand behind it later
// without touching them. Failures raise EZelnyError with a Polish message.
#include "history/Reading.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelny {

// A record's details as a walk hands them out; the name is only valid
// during the call.
struct RecordView {
    int number = 0;
    std::string_view name;
    int group = 0;
    std::int64_t price = 0;
    Counters counters{};
};

// Receives the readings of a walk, each followed by its records' numbers
// and counters; then once per record of the period its name, group and
// price as the last reading of the period holding it has them.
class ReadingConsumer {
public:
    virtual ~ReadingConsumer() = default;
    // inPeriod is false for the reading before the period, which only gives
    // the counters the first reading in it is compared with.
    virtual void reading(const ReadingSummary& reading, bool inPeriod) = 0;
    virtual void record(int number, const Counters& counters) = 0;
    virtual void details(const RecordView& record) = 0;
};

class HistoryStore {
public:
    virtual ~HistoryStore() = default;

    // Stores a whole reading, or nothing of it; returns its id.
    virtual std::int64_t addReading(const Reading& reading) = 0;
    // Removes a reading and its records; false when there was none.
    virtual bool deleteReading(std::int64_t id) = 0;
    // The readings in time order, of one register or (empty key) of all.
    virtual std::vector<ReadingSummary> listReadings(const std::string& registerKey) = 0;
    // The registers that have readings, in alphabetical order.
    virtual std::vector<std::string> registers() = 0;
    // The readings of a register's table whose day lies in [fromDay, toDay]
    // (both "RRRR-MM-DD"), in time order, preceded by the last reading
    // before them; each with its records in number order; then the details.
    virtual void walkReadings(const std::string& registerKey, int table, const std::string& fromDay,
                              const std::string& toDay, ReadingConsumer& consumer) = 0;
};

// The archive file of this user: "historia.sqlite" in the data folder.
std::string defaultHistoryPath();

// Opens (creating it and its folder when missing) the SQLite archive at
// path, bringing an older schema up to date.
std::unique_ptr<HistoryStore> openHistoryStore(const std::string& path);

} // namespace zelny
