#pragma once
// Where a successful read with sales counters is handed for keeping (the
// sales history). The register operations call it after the register's
// table has been filled; what it raises is told to the person as a warning,
// since the read itself succeeded.
#include "data/Table.h"

namespace zelny {

class ReadingSink {
public:
    virtual ~ReadingSink() = default;
    // index: 0 groups, 1 codes, 2 deposits; the table holds the register's records.
    virtual void countersRead(int index, const Table& registerTable) = 0;
};

} // namespace zelny
