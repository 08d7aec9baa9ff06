/*
 * Turns a table into a Sheet and writes it as CSV or XLSX. tableSheet puts a header row of column
 * titles first, then builds each record's cells with cellOf according to the type of the stored
 * value. writeSheet picks the writer by sheetFormatOf. plainDecimal gives money its exact decimal
 * text, and keepCountersOnLoad changes the document reader so that exports with counters get the
 * counter values from the file.
 */
#include "exchange/SpreadsheetExport.h"

#include "common/Cp1250.h"
#include "common/Errors.h"
#include "data/NumberText.h"
#include "docfile/FileIo.h"
#include "exchange/CsvWriter.h"
#include "exchange/EditorCommands.h"
#include "exchange/SheetColumns.h"
#include "exchange/XlsxWriter.h"

#include <cstdlib>

namespace zelny {

namespace {

// A null value gives an empty cell. Money is written exactly from its units, other reals in their
// shortest form, and integers with no decimals. Any other value becomes text, using the field's
// display text when the field has a getText handler.
SheetCell cellOf(const Table& t, int row, const SheetColumn& column) {
    const Value& v = t.valueAt(row, column.field);
    if (isNull(v)) return {};
    const FieldDef& f = t.fields()[column.field];
    if (const auto* c = std::get_if<Currency>(&v))
        return SheetCell::makeNumber(plainDecimal(c->units, Currency::scale), column.decimals);
    if (const auto* d = std::get_if<double>(&v))
        return SheetCell::makeNumber(shortestNumber(*d), column.decimals);
    if (const auto* i = std::get_if<std::int64_t>(&v)) return SheetCell::makeNumber(std::to_string(*i), 0);
    return SheetCell::makeText(f.getText ? t.displayTextAt(row, column.field) : t.textAt(row, column.field));
}

// Only A-Z are changed, so ".CSV" and ".Csv" are both recognised, while non-ASCII bytes pass
// through unchanged.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

std::string plainDecimal(std::int64_t value, std::int64_t scale) {
    const std::int64_t whole = value / scale;
    std::int64_t fraction = std::llabs(value % scale);
    // Division truncates toward zero, so a negative value below one unit has a whole part of 0,
    // whose text would lose the sign. The "-" is added by hand for that case.
    std::string text = (value < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
    if (fraction == 0) return text;
    // Adding the scale keeps the fraction's leading zeros: 50 at scale 10000 becomes "10050", then
    // "0050", and after the trailing zero goes, "0.005".
    std::string digits = std::to_string(fraction + scale).substr(1);
    while (digits.back() == '0')
        digits.pop_back();
    return text + "." + digits;
}

SheetFormat sheetFormatOf(const std::string& fileName) {
    const std::string name = lowerAscii(fileName);
    if (name.ends_with(".csv")) return SheetFormat::Csv;
    if (name.ends_with(".xlsx")) return SheetFormat::Xlsx;
    // The name is refused before any file is touched.
    throw EZelnyError(
        formatText("Plik \"%s\" nie jest arkuszem: nazwa musi kończyć się na .csv albo .xlsx.", {fileName}));
}

Sheet tableSheet(const Table& table, bool counters) {
    const std::vector<SheetColumn> columns = sheetColumns(table, counters);
    Sheet sheet;
    sheet.reserve(static_cast<std::size_t>(table.recordCount()) + 1);
    // Rows are numbered as a spreadsheet shows them: the header is 1 and record r is r + 2.
    SheetRow header{1, {}};
    for (const SheetColumn& c : columns)
        header.cells.push_back(SheetCell::makeText(c.title));
    sheet.push_back(std::move(header));
    for (int row = 0; row < table.recordCount(); ++row) {
        SheetRow r{row + 2, {}};
        r.cells.reserve(columns.size());
        for (const SheetColumn& c : columns)
            r.cells.push_back(cellOf(table, row, c));
        sheet.push_back(std::move(r));
    }
    return sheet;
}

void ExportTable(Table& table, int index, const std::string& fileName, bool counters) {
    // Its result is not needed. It is called for its throw, before the pending edit is stored.
    sheetFormatOf(fileName); // a wrong name is refused before anything else
    StorePendingEdit(table);
    // at() throws for an index outside sectionNames.
    writeSheet(tableSheet(table, counters), sectionNames.at(static_cast<std::size_t>(index)), fileName);
}

void writeSheet(const Sheet& sheet, const std::string& sheetName, const std::string& fileName) {
    if (sheetFormatOf(fileName) == SheetFormat::Csv)
        writeFileSafely(fileName, writeCsv(sheet));
    else
        writeXlsx(sheet, sheetName, fileName);
}

void keepCountersOnLoad(DocumentFile& doc, const NumberFormat& numbers) {
    for (int index = 0; index < 3; ++index) {
        SectionConverter converter = standardConverter(index, numbers);
        // The original ColumnsToRecord is captured by value before it is replaced, so the wrapper
        // calls the standard reader rather than itself.
        converter.ColumnsToRecord = [read = converter.ColumnsToRecord](Table& t,
                                                                       const std::vector<std::string>& c) {
            read(t, c);
            for (const SheetColumn& column : sheetColumns(t, true))
                if (column.counter) t.setText(column.field, trimBlanks(c[column.field]));
        };
        doc.registerConverter(index, std::move(converter));
    }
}

} // namespace zelny
