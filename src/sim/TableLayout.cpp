/*
 * Builds, for each of the three tables, the field list of its whole record and splits it into
 * consecutive groups by letter, and offers helpers that read and build single items of such
 * records. Layouts exist only as the three function-local statics handed out by find, since the
 * constructor is private.
 */
#include "sim/TableLayout.h"

#include <algorithm>

namespace zelny::sim {

TableLayout::TableLayout(int table) : table_(table) {
    const std::string_view description = RecordDescription(static_cast<std::uint32_t>(table));
    // Every letter of the description asks for the whole record.
    std::string letters;
    // Takes every character directly followed by '(' in the description, so the field list covers
    // every group the description names.
    for (std::size_t i = 0; i < description.size(); ++i)
        if (i + 1 < description.size() && description[i + 1] == '(') letters += description[i];
    fields_ = *MatchFieldList(letters, description);
    int offset = 0;
    for (const FieldItem& item : fields_.items) {
        // A new group starts whenever the letter changes; e.g. items A of 2 bytes, A of 1 and B of
        // 4 give group A at offset 0 with size 3 and group B at offset 3 with size 4.
        if (groups_.empty() || groups_.back().letter != item.letter)
            groups_.push_back({item.letter, offset, 0, {}});
        groups_.back().size += item.bytes;
        groups_.back().items.push_back(item);
        offset += item.bytes;
    }
}

const TableLayout* TableLayout::find(int table) {
    // Constructed once, on the first call; every caller then shares these three objects.
    static const TableLayout groups(0x01), codes(0x11), deposits(0x19);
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
    for (const FieldItem& item : fields_.items)
        record.append(static_cast<std::size_t>(item.bytes), item.type == 'A' ? ' ' : '\0');
    return record;
}

bool TableLayout::decodes(const GroupLayout& group, std::string_view bytes) {
    std::size_t at = 0;
    for (const FieldItem& item : group.items) {
        // Items are taken back to back from the start of bytes, in the group's order.
        if (!DecodeItem(item, bytes.substr(at, static_cast<std::size_t>(item.bytes)))) return false;
        at += static_cast<std::size_t>(item.bytes);
    }
    return true;
}

std::optional<int> TableLayout::number(const FieldItem& item, std::string_view bytes) {
    const auto text = DecodeItem(item, bytes.substr(0, static_cast<std::size_t>(item.bytes)));
    if (!text) return std::nullopt;
    // Leading blanks are allowed, e.g. "  12" gives 12; all blanks, or any non-digit after them,
    // give nothing.
    const std::size_t first = text->find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    int value = 0;
    for (std::size_t i = first; i < text->size(); ++i) {
        if ((*text)[i] < '0' || (*text)[i] > '9') return std::nullopt;
        value = value * 10 + ((*text)[i] - '0');
    }
    return value;
}

std::string TableLayout::keyBytes(int number) const {
    const FieldItem& key = groups_.front().items.front();
    std::string text = std::to_string(number);
    // Right-aligns the number in the key's width, e.g. width 4 and 12 give "  12"; a number longer
    // than the width gets no padding.
    text.insert(
        0, static_cast<std::size_t>(key.width) - std::min(text.size(), static_cast<std::size_t>(key.width)),
        ' ');
    // When the text cannot be encoded, the key falls back to zero bytes of the key's size.
    return EncodeItem(key, text).value_or(std::string(static_cast<std::size_t>(key.bytes), '\0'));
}

} // namespace zelny::sim
