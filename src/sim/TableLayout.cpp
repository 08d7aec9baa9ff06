#include "sim/TableLayout.h"


namespace zelny::sim {

int itemBytes(char type, int width) {
    switch (type) {
    case 'H':
    case 'U':
    case 'S':
        return width / 2;
    case 'B':
        return width / 8;
    case 'A':
        return width;
    case 'E':
        return 0;
    case 'D':
        return width / 10;
    default: // P R V X 2 3 4: digits without the point
        return (width - 1) / 2;
    }
}

int groupIndex(char letter) {
    return letter >= 'A' && letter <= 'P' ? letter - 'A' : -1;
}

TableLayout::TableLayout(int table, const std::string& description) : table_(table) {
    // "A(1U02)B(1H021U021H02)...": a letter, then items of four characters
    // (repeat count in hex, type, width in two decimal digits) up to ")".
    std::size_t i = 0;
    while (i < description.size()) {
        GroupLayout group;
        group.letter = description[i];
        group.offset = recordSize_;
        i += 2; // the letter and "("
        while (i < description.size() && description[i] != ')') {
            const int count = std::stoi(description.substr(i, 1), nullptr, 16);
            const char type = description[i + 1];
            const int width = std::stoi(description.substr(i + 2, 2));
            for (int n = 0; n < count; ++n)
                group.items.push_back({type, width, itemBytes(type, width)});
            group.size += count * itemBytes(type, width);
            i += 4;
        }
        ++i; // ")"
        recordSize_ += group.size;
        groups_.push_back(std::move(group));
    }
}

const TableLayout* TableLayout::find(int table) {
    static const TableLayout groups(0x01, "A(1U02)B(1H021U021H02)D(1P09)E(1A16)I(12131309)J(12131309)");
    static const TableLayout codes(0x11, "A(1U04)B(1U021H02)D(1P09)E(1A16)I(12131309)");
    static const TableLayout deposits(0x19, "A(1U04)B(2H02)D(1P09)I(12131309)J(12131309)");
    switch (table) {
    case 0x01:
        return &groups;
    case 0x11:
        return &codes;
    case 0x19:
        return &deposits;
    default:
        return nullptr;
    }
}

const GroupLayout* TableLayout::group(char letter) const {
    for (const GroupLayout& g : groups_)
        if (g.letter == letter) return &g;
    return nullptr;
}

std::string TableLayout::emptyRecord() const {
    std::string record;
    for (const GroupLayout& g : groups_)
        for (const ItemLayout& item : g.items)
            record.append(static_cast<std::size_t>(item.bytes), item.type == 'A' ? ' ' : '\0');
    return record;
}

} // namespace zelny::sim
