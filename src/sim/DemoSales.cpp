#include "sim/DemoSales.h"

#include "sim/StateFile.h"

#include <cstdio>

namespace zelny::sim {

namespace {

// The tables that get sales counters; a table for which memory has no layout is skipped.
constexpr int kTables[] = {0x01, 0x11, 0x19};

// Text of a number with the given decimals, right-aligned in width columns.
std::string numberText(long long scaled, int decimals, int width) {
    // unit is 10 to the power of decimals, so scaled / unit is the whole part and scaled % unit
    // the zero-padded fraction. For example, 12345 with 2 decimals and width 9 prints the whole
    // part in 6 columns, giving "   123.45".
    long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    char text[32];
    std::snprintf(text, sizeof text, "%*lld.%0*lld", width - decimals - 1, scaled / unit, decimals,
                  scaled % unit);
    return text;
}

// A name padded with blanks to 16 characters (not bytes) for the state text.
std::string nameColumn(const std::string& name) {
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "Nabiał" counts 6
    // although it takes 7 bytes. A name of 16 or more characters gets no padding and is not cut.
    std::size_t characters = 0;
    for (const char c : name)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    return name + std::string(characters < 16 ? 16 - characters : 0, ' ');
}

// The price of a record in hundredths, or nothing when it has no price group.
std::optional<long long> priceOf(const TableLayout& layout, const std::string& record) {
    // Takes the first item of group D at the group's offset and keeps only its digits, dropping
    // the point and any blanks, so "12.50" gives 1250.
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
    // pieces gives 0 to 120 whole pieces per counter group; randomPrice gives 50 to 5000
    // hundredths for records without a usable price.
    std::uniform_int_distribution<long long> pieces(0, 120), randomPrice(50, 5000);
    for (int table : kTables) {
        const TableLayout* layout = memory.layout(table);
        if (!layout) continue;
        for (auto& [number, record] : memory.records(table)) {
            long long price = priceOf(*layout, record).value_or(0);
            // A missing or zero price is replaced by a random one, so the values are not all zero.
            if (price == 0) price = randomPrice(random);
            long long daily = 0;
            for (const GroupLayout& group : layout->groups()) {
                if (group.letter != 'I' && group.letter != 'J') continue;
                // value (2 decimals) and quantity (3 decimals)
                long long quantity = pieces(random);
                if (table == 0x01 && group.letter == 'I') daily = quantity;
                if (table == 0x01 && group.letter == 'J') quantity += daily;
                // Each counter group is taken as two items, value then quantity, and their encoded
                // bytes together replace group.size bytes. For example, price 350 and quantity 4
                // give "14.00" for the value and 4000 scaled, "4.000", for the quantity. If either
                // item fails to encode, the record keeps its old bytes.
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

void fillDemoStock(RegisterMemory& memory) {
    static const char* const groups[] = {"Pieczywo", "Nabiał", "Napoje", "Słodycze"};
    static const struct {
        int group;
        const char* price;
        const char* name;
    } codes[] = {
        {1, "3.50", "Chleb żytni"},    {1, "0.60", "Bułka pszenna"}, {1, "4.20", "Chałka"},
        {2, "3.20", "Mleko 1l"},       {2, "6.90", "Masło"},         {2, "2.40", "Jogurt naturalny"},
        {3, "2.10", "Woda mineralna"}, {3, "5.80", "Sok jabłkowy"},  {4, "3.90", "Czekolada gorzka"},
        {4, "1.50", "Wafelek"},
    };
    char line[160];
    // The text is built section by section, [01] groups, [11] codes and [19] deposits, and is read
    // into memory only once at the end.
    std::string text = "[01]\n";
    for (int g = 0; g < 4; ++g) {
        // Groups are numbered 1 to 4 in the order of the groups array, and each code refers to its
        // group by that number.
        std::snprintf(line, sizeof line, "%2d,01, 0,04,%9s,%s,%13s,%9s,%13s,%9s,\n", g + 1, "0.00",
                      nameColumn(groups[g]).c_str(), "0.00", "0.000", "0.00", "0.000");
        text += line;
    }
    text += "[11]\n";
    int number = 0;
    for (const auto& code : codes) {
        std::snprintf(line, sizeof line, "%4d,%2d,01,%9s,%s,%13s,%9s,\n", ++number, code.group, code.price,
                      nameColumn(code.name).c_str(), "0.00", "0.000");
        text += line;
    }
    // The deposit section is written only when the model has a layout for table 0x19.
    if (memory.layout(0x19)) {
        text += "[19]\n";
        for (const char* price : {"0.50", "1.00"}) {
            // The deposit number comes from the price's first character: "0.50" becomes 1 and
            // "1.00" becomes 2.
            std::snprintf(line, sizeof line, "%4d,00,00,%9s,%13s,%9s,%13s,%9s,\n", price[0] == '0' ? 1 : 2,
                          price, "0.00", "0.000", "0.00", "0.000");
            text += line;
        }
    }
    readStateText(memory, text);
}

} // namespace zelny::sim
