#pragma once
// A spreadsheet's first sheet as the import and export see it: rows of
// cells, each a text or a number, with the row numbers a spreadsheet shows.
#include <string>
#include <vector>

namespace zelny {

struct SheetCell {
    enum class Kind { Empty, Text, Number };
    Kind kind = Kind::Empty;
    // A text as written; a number in plain decimal form with "." ("1234.5").
    std::string text;
    // Writing: the fewest decimals a number is shown with.
    int decimals = 0;
    // Reading: why the cell holds no usable value (a formula without its
    // result, an error value); empty when it does.
    std::string problem;

    static SheetCell makeText(std::string t) { return {Kind::Text, std::move(t), 0, {}}; }
    static SheetCell makeNumber(std::string plain, int decimals) {
        return {Kind::Number, std::move(plain), decimals, {}};
    }
    bool empty() const { return kind == Kind::Empty || (text.empty() && problem.empty()); }
};

struct SheetRow {
    int number = 0; // 1 for the first row of the file
    std::vector<SheetCell> cells;

    bool empty() const {
        for (const SheetCell& c : cells)
            if (!c.empty()) return false;
        return true;
    }
};

// The rows that hold anything, in file order; empty rows are left out.
using Sheet = std::vector<SheetRow>;

} // namespace zelny
