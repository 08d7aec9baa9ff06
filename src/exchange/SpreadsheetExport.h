#pragma once
// A table written as a spreadsheet (CSV or XLSX by the file's extension):
// a header row of the grid's titles, then one row per record.
#include "data/TDM.h"
#include "docfile/Document.h"
#include "exchange/Sheet.h"

#include <string>

namespace zelny {

enum class SheetFormat { Csv, Xlsx };

// By the extension, ".csv" or ".xlsx" in any case; another one is refused.
SheetFormat sheetFormatOf(const std::string& fileName);

// The header and the records of a table; the cursor does not move.
Sheet tableSheet(const Table& table, bool counters);

// Writes the table to fileName, replacing it only once written whole. A
// pending edit of the table is stored first (a broken rule raises).
void ExportTable(Table& table, int index, const std::string& fileName, bool counters);

// Makes the document reader keep the sales counters of the sections it
// reads (it sets them to zero otherwise), for an export with counters.
void keepCountersOnLoad(DocumentFile& doc, const NumberFormat& numbers);

} // namespace zelny
