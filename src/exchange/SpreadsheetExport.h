#pragma once
// A table written as a spreadsheet (CSV or XLSX by the file's extension):
// a header row of the grid's titles, then one row per record.
#include "data/TDM.h"
#include "docfile/Document.h"
#include "exchange/Sheet.h"

#include <cstdint>
#include <string>

namespace zelny {

enum class SheetFormat { Csv, Xlsx };

// By the extension, ".csv" or ".xlsx" in any case; another one is refused.
SheetFormat sheetFormatOf(const std::string& fileName);

// "1234.5" from 12345000 at scale 10000: the exact value, trailing zeros
// dropped, as a sheet's number cell holds it.
std::string plainDecimal(std::int64_t value, std::int64_t scale);

// Writes a sheet as CSV or XLSX by the file's extension, replacing the file
// only once written whole; a target that is not a regular file is refused.
void writeSheet(const Sheet& sheet, const std::string& sheetName, const std::string& fileName);

// The header and the records of a table; the cursor does not move.
Sheet tableSheet(const Table& table, bool counters);

// Writes the table to fileName, replacing it only once written whole. A
// pending edit of the table is stored first (a broken rule raises).
void ExportTable(Table& table, int index, const std::string& fileName, bool counters);

// Makes the document reader keep the sales counters of the sections it
// reads (it sets them to zero otherwise), for an export with counters.
void keepCountersOnLoad(DocumentFile& doc, const NumberFormat& numbers);

} // namespace zelny
