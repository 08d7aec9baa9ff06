#pragma once
// The columns of a table in a spreadsheet, shared by the export and the
// import: the fields the document file keeps, in the table's order, titled
// as the editor's grid titles them; the sales counters only when asked.
#include "data/Table.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelny {

struct SheetColumn {
    std::size_t field = 0; // position in the table
    std::string title;     // the grid's title: the field's label
    bool counter = false;  // a sales counter read from the register
    int decimals = 0;      // shown: 2 for money, 3 for quantities
};

// Every column of the table; counters included only when asked.
std::vector<SheetColumn> sheetColumns(const Table& table, bool counters);

// A header text as it is compared: letters without case and without Polish
// marks, digits; everything else dropped ("Rodzaj Sprz." -> "RODZAJSPRZ").
std::string headerKey(std::string_view header);

// The column a header names, by its title or its field name; none when the
// table has no such column.
std::optional<SheetColumn> columnOfHeader(const Table& table, std::string_view header);

// "grupy", "kody", "kaucje" with the section index of the table.
std::string tableWord(int index);

} // namespace zelny
