/*
 * Turns a register table just read into a history reading and stores it. readingOfTable copies
 * each row's number, price and, by table index, name, group and four counters;
 * HistoryArchive::countersRead stamps the reading with the current time and the identity
 * callback's register, then adds it to the store at its path.
 */
#include "history/HistoryArchive.h"

#include <cmath>

namespace zelny {

namespace {

// Rounds to the nearest thousandth, so a quantity of 1.5 becomes 1500 and 0.0004 becomes 0.
std::int64_t thousandths(double quantity) {
    return std::llround(quantity * 1000);
}

} // namespace

Reading readingOfTable(const Table& t, int index, const RegisterIdentity& source, const ReadingTime& time) {
    Reading reading;
    reading.takenUtc = time.utc;
    reading.takenLocal = time.local;
    reading.source = source;
    reading.table = index;
    reading.records.reserve(static_cast<std::size_t>(t.recordCount()));
    // A field holding no Currency, or in amount below no double, counts as 0 instead of failing
    // the read.
    const auto money = [&](int row, const char* field) {
        const Value& v = t.valueAt(row, field);
        const auto* c = std::get_if<Currency>(&v);
        return c ? c->units : 0;
    };
    const auto amount = [&](int row, const char* field) {
        const Value& v = t.valueAt(row, field);
        const auto* d = std::get_if<double>(&v);
        return d ? thousandths(*d) : 0;
    };
    for (int row = 0; row < t.recordCount(); ++row) {
        ArchivedRecord r;
        r.number = static_cast<int>(t.integerAt(row, "Numer"));
        r.price = money(row, "Cena");
        // Deposits (2) have no name and fill all four slots with issue and return counters. Codes
        // (1) keep a group and only daily counters, with slots 2 and 3 at zero. Any other index is
        // read as groups with daily and periodic counters.
        if (index == 2) {
            r.counters = {money(row, "LDWw"), amount(row, "LDIw"), money(row, "LDWz"), amount(row, "LDIz")};
        } else {
            r.name = t.textAt(row, "Nazwa");
            if (index == 1) {
                r.group = static_cast<int>(t.integerAt(row, "Grupa"));
                r.counters = {money(row, "LDW"), amount(row, "LDI"), 0, 0};
            } else {
                r.counters = {money(row, "LDW"), amount(row, "LDI"), money(row, "LOW"), amount(row, "LOI")};
            }
        }
        reading.records.push_back(std::move(r));
    }
    return reading;
}

RegisterIdentity registerIdentityOf(std::string name, std::string port, const ModelConfig& model) {
    const auto entry = modelEntryOf(model);
    return {std::move(name), std::move(port), 1, entry ? modelEntries[*entry].caption : ""};
}

void HistoryArchive::countersRead(int index, const Table& registerTable) {
    const Reading reading = readingOfTable(registerTable, index, identity_(), readingTimeNow());
    // The store is opened again for each read, and an error while opening or adding leaves
    // countersRead with nothing kept.
    openHistoryStore(path_)->addReading(reading);
}

} // namespace zelny
