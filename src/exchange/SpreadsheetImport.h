#pragma once
// A spreadsheet (CSV or XLSX) read into an editor table. The header row
// decides the columns; every value goes through the field rules and the
// model's record checks, as if typed into the grid; all bad rows are
// reported together, and nothing changes while any row is bad unless the
// bad rows are to be skipped.
#include "common/Dialogs.h"
#include "data/TDM.h"
#include "exchange/Sheet.h"

#include <optional>
#include <string>
#include <vector>

namespace zelny {

enum class ImportMode {
    Merge,  // records with the sheet's numbers are updated, others added
    Replace // the table is emptied first
};

struct ImportOptions {
    ImportMode mode = ImportMode::Merge;
    bool skipInvalid = false; // import the good rows, list the bad ones
};

// One refused value, or a rule the row's record breaks.
struct RowProblem {
    int row = 0;        // as the spreadsheet numbers it
    std::string column; // the header's title
    std::string value;  // as the sheet holds it
    std::string message;
};

struct ImportResult {
    std::vector<std::string> unknownColumns; // headers no column answers to
    std::vector<RowProblem> problems;
    int badRows = 0;
    int added = 0;
    int updated = 0;
    bool applied = false; // the table was changed
};

// The first sheet of a .csv or .xlsx file.
Sheet readSheetFile(const std::string& fileName);

// Imports into the editor table of the section index (0 groups, 1 codes,
// 2 deposits). A sheet without a "Numer" column, with a column named twice
// or without any row raises EZelnyError and changes nothing.
ImportResult ImportSheet(TDM& dm, int index, const Sheet& sheet, const ImportOptions& options);

// The editors' command: a replace is confirmed first ("Czy chcesz usunąć
// wszystkie kody ?"); none when it is declined.
std::optional<ImportResult> ImportIntoEditor(TDM& dm, Dialogs& dialogs, int index,
                                             const std::string& fileName, const ImportOptions& options);

// The report for the person: unknown columns, the bad rows one a line,
// then what was done.
std::string importReport(const ImportResult& result, int index);

// "Wiersz 7, kolumna \"Cena\", wartość \"abc\": <the rule's message>"
std::string problemLine(const RowProblem& problem);

} // namespace zelny
