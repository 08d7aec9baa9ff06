#pragma once
// Writes a sheet as an XLSX workbook: numbers as numbers shown with their
// decimals, texts as texts, the first row bold and frozen, each column as
// wide as its longest value.
#include "exchange/Sheet.h"

#include <string>

namespace zelny {

// Replaces fileName only once the whole workbook is written.
void writeXlsx(const Sheet& sheet, const std::string& sheetName, const std::string& fileName);

} // namespace zelny
