#pragma once
// The definition of one table field: its kind, its rules and how it is shown.
#include "data/Value.h"

#include <functional>
#include <string>
#include <string_view>

namespace zelny {

class Table;

struct FieldDef {
    std::string name;
    FieldKind kind = FieldKind::Integer;
    int size = 0;              // string(n): the most characters it holds
    bool required = false;     // cannot be posted empty
    std::string defaultText;   // applied through the text conversion
    double minValue = 0;       // range of a numeric field; no range when
    double maxValue = 0;       //   both are zero
    std::string label;         // shown in messages and grid titles
    int displayWidth = 0;      // characters
    std::string displayFormat; // e.g. "##,##0.000"
    std::string editMask;      // e.g. ">C;1;_"
    int columnWidth = 0;       // fixed column in the document file; 0: none
    bool visible = true;

    // Optional conversions replacing the kind's own text handling, and a
    // reaction to every assignment of the field's value.
    std::function<std::string(const Table&, std::size_t row)> getText;
    std::function<void(Table&, std::string_view text)> setText;
    std::function<void(Table&)> onChange;

    const std::string& displayLabel() const { return label.empty() ? name : label; }
    bool hasRange() const { return minValue != 0 || maxValue != 0; }
};

// Shorthand for the field tables of the data module.
FieldDef makeField(std::string name, FieldKind kind, int size, bool required, std::string defaultText,
                   double minValue, double maxValue, std::string label, int displayWidth,
                   std::string displayFormat, int columnWidth);

} // namespace zelny
