/*
 * Answers per-table questions from the model's limits and the stored records, giving nullptr, 0 or
 * an empty map where a table has none.
 */
#include "sim/RegisterMemory.h"

namespace zelny::sim {

const TableLayout* RegisterMemory::layout(int table) const {
    // Table 0x19 exists only on models with deposits.
    if (table == 0x19 && model_.maxDeposits == 0) return nullptr;
    return TableLayout::find(table);
}

int RegisterMemory::maxNumber(int table) const {
    switch (table) {
    case 0x01:
        return model_.maxGroups;
    case 0x11:
        return model_.maxCodes;
    case 0x19:
        return model_.maxDeposits;
    default:
        return 0;
    }
}

const RecordMap& RegisterMemory::records(int table) const {
    static const RecordMap empty;
    const auto it = tables_.find(table);
    return it == tables_.end() ? empty : it->second;
}

} // namespace zelny::sim
