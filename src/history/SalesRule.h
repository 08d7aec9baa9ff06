#pragma once
// What a register sold between two readings of its counters. The counters
// only grow until a daily or periodic report resets them, so a counter's
// increase since the previous reading is the sale; a value below the
// previous one means a reset happened in between, and the new value is all
// that was sold since. A record the previous reading did not hold (the first
// reading, or a record created since) counts in full. Rules in docs/history.md.
#include "history/Reading.h"

#include <cstdint>
#include <vector>

namespace zelny {

std::int64_t counterSale(std::int64_t previous, std::int64_t current);

// The readings of one register and table, fed in time order.
class SalesSequence {
public:
    // The next reading begins; records of the one before stay comparable.
    void beginReading() { ++reading_; }
    // A record of the current reading: its sales since the previous reading.
    Counters record(int number, const Counters& counters);

private:
    struct Last {
        std::int64_t reading = 0; // 0: never seen
        Counters counters{};
    };
    std::vector<Last> last_; // by record number
    std::int64_t reading_ = 0;
};

} // namespace zelny
