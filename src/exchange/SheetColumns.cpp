/*
 * Maps a table's fields to spreadsheet columns and header texts back to fields. sheetColumns keeps
 * the fields with a positive column width in the table's order, can drop the eight counter fields,
 * and gives each column its number of decimals. columnOfHeader reduces a header with headerKey and
 * compares it with the key of each column's title and of its field name, so case, spaces,
 * punctuation and Polish marks make no difference. tableWord gives a table's Polish name by
 * section index.
 */
#include "exchange/SheetColumns.h"

#include "common/Cp1250.h"

#include <algorithm>
#include <array>

namespace zelny {

namespace {

// The counters the register reports; the editors show them read-only.
bool isCounter(std::string_view field) {
    // A field counts as a counter only by an exact, case-sensitive match with one of these eight
    // names.
    static constexpr std::array<std::string_view, 8> counters = {"LDW",  "LDI",  "LOW",  "LOI",
                                                                 "LDWw", "LDIw", "LDWz", "LDIz"};
    return std::find(counters.begin(), counters.end(), field) != counters.end();
}

// Texts and integers get 0 decimals.
int decimalsOf(FieldKind kind) {
    switch (kind) {
    case FieldKind::Currency:
        return 2;
    case FieldKind::Float:
        return 3;
    default:
        return 0;
    }
}

} // namespace

std::vector<SheetColumn> sheetColumns(const Table& table, bool counters) {
    std::vector<SheetColumn> columns;
    // The field's position in the table is stored in each column, so a sheet column can be traced
    // back to its field.
    for (std::size_t i = 0; i < table.fieldCount(); ++i) {
        const FieldDef& f = table.fields()[i];
        // A field with no width in the grid is never exported and can never be matched by a
        // header.
        if (f.columnWidth <= 0) continue;
        const bool counter = isCounter(f.name);
        if (counter && !counters) continue;
        columns.push_back({i, f.displayLabel(), counter, decimalsOf(f.kind)});
    }
    return columns;
}

std::string headerKey(std::string_view header) {
    static constexpr std::array<std::pair<std::string_view, char>, 9> polish = {{{"Ą", 'A'},
                                                                                 {"Ć", 'C'},
                                                                                 {"Ę", 'E'},
                                                                                 {"Ł", 'L'},
                                                                                 {"Ń", 'N'},
                                                                                 {"Ó", 'O'},
                                                                                 {"Ś", 'S'},
                                                                                 {"Ź", 'Z'},
                                                                                 {"Ż", 'Z'}}};
    // Only ASCII letters, digits and the nine upper-case Polish letters listed survive the loop
    // below. For example, "ŻÓŁW 2" becomes "ZOLW2".
    const std::string upper = upperCp1250(header);
    std::string key;
    for (std::size_t i = 0; i < upper.size();) {
        const char c = upper[i];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            key += c;
            ++i;
            continue;
        }
        const auto letter = std::find_if(polish.begin(), polish.end(), [&](const auto& p) {
            return std::string_view(upper).substr(i, p.first.size()) == p.first;
        });
        if (letter != polish.end()) {
            key += letter->second;
            i += letter->first.size();
        } else {
            // A multi-byte character not in the list is dropped one byte at a time, so none of its
            // bytes can be mistaken for a letter.
            ++i; // anything else, byte by byte
        }
    }
    return key;
}

std::optional<SheetColumn> columnOfHeader(const Table& table, std::string_view header) {
    const std::string key = headerKey(header);
    // A header of only punctuation or blanks reduces to nothing and never matches, not even a
    // field whose key would also be empty.
    if (key.empty()) return std::nullopt;
    // Counter columns are searched as well, and the first match in field order wins.
    for (const SheetColumn& c : sheetColumns(table, true)) {
        const FieldDef& f = table.fields()[c.field];
        if (key == headerKey(c.title) || key == headerKey(f.name)) return c;
    }
    return std::nullopt;
}

std::string tableWord(int index) {
    static constexpr std::array<const char*, 3> words = {"grupy", "kody", "kaucje"};
    // at() throws std::out_of_range for any index other than 0, 1 or 2.
    return words.at(static_cast<std::size_t>(index));
}

} // namespace zelny
