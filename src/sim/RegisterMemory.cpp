#include "sim/RegisterMemory.h"

namespace zelny::sim {

const TableLayout* RegisterMemory::layout(int table) const {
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

std::optional<long long> unpackDecimal(std::string_view bytes) {
    long long number = 0;
    for (char c : bytes) {
        const int high = static_cast<unsigned char>(c) >> 4, low = c & 0x0F;
        if (high > 9 || low > 9) return std::nullopt;
        number = number * 100 + high * 10 + low;
    }
    return number;
}

std::string packDecimal(long long number, int bytes) {
    std::string packed(static_cast<std::size_t>(bytes), '\0');
    for (int i = bytes - 1; i >= 0; --i) {
        const int pair = static_cast<int>(number % 100);
        number /= 100;
        packed[static_cast<std::size_t>(i)] = static_cast<char>((pair / 10) << 4 | pair % 10);
    }
    return packed;
}

} // namespace zelny::sim
