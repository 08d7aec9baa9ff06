#include "sim/DemoSales.h"

#include <cstdio>

namespace zelny::sim {

namespace {

constexpr int kTables[] = {0x01, 0x11, 0x19};

// Text of a number with the given decimals, right-aligned in width columns.
std::string numberText(long long scaled, int decimals, int width) {
    long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    char text[32];
    std::snprintf(text, sizeof text, "%*lld.%0*lld", width - decimals - 1, scaled / unit, decimals,
                  scaled % unit);
    return text;
}

// The price of a record in hundredths, or nothing when it has no price group.
std::optional<long long> priceOf(const TableLayout& layout, const std::string& record) {
    const GroupLayout* price = layout.group('D');
    if (!price) return std::nullopt;
    const FieldItem& item = price->items.front();
    const auto text =
        DecodeItem(item, std::string_view(record).substr(static_cast<std::size_t>(price->offset),
                                                         static_cast<std::size_t>(item.bytes)));
    if (!text) return std::nullopt;
    long long cents = 0;
    for (char c : *text)
        if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
    return cents;
}

} // namespace

void fillDemoSales(RegisterMemory& memory, std::mt19937& random) {
    std::uniform_int_distribution<long long> pieces(0, 120), randomPrice(50, 5000);
    for (int table : kTables) {
        const TableLayout* layout = memory.layout(table);
        if (!layout) continue;
        for (auto& [number, record] : memory.records(table)) {
            long long price = priceOf(*layout, record).value_or(0);
            if (price == 0) price = randomPrice(random);
            long long daily = 0;
            for (const GroupLayout& group : layout->groups()) {
                if (group.letter != 'I' && group.letter != 'J') continue;
                // value (2 decimals) and quantity (3 decimals)
                long long quantity = pieces(random);
                if (table == 0x01 && group.letter == 'I') daily = quantity;
                if (table == 0x01 && group.letter == 'J') quantity += daily;
                const FieldItem& value = group.items[0];
                const FieldItem& count = group.items[1];
                const auto valueBytes = EncodeItem(value, numberText(price * quantity, 2, value.width));
                const auto countBytes = EncodeItem(count, numberText(quantity * 1000, 3, count.width));
                if (valueBytes && countBytes)
                    record.replace(static_cast<std::size_t>(group.offset),
                                   static_cast<std::size_t>(group.size), *valueBytes + *countBytes);
            }
        }
    }
}

} // namespace zelny::sim
