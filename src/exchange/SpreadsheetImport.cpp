/*
 * Loads a CSV or XLSX sheet into one editor table. mapHeader matches the first row to the table's
 * columns and requires a "Numer" column. RowJudge converts each later row into a record of a
 * scratch TDM with the same profile, posts it and runs the table's record check and a
 * duplicate-number check; any row with a problem is removed from the scratch table and its
 * problems are reported. ImportSheet copies the staged records into the editor's table only when
 * no row failed, or failed rows may be skipped. The copy either replaces the table or merges by
 * "Numer", and importReport turns the result into a message.
 */
#include "exchange/SpreadsheetImport.h"

#include "common/Cp1250.h"
#include "common/Errors.h"
#include "data/NumberText.h"
#include "docfile/FileIo.h"
#include "exchange/CsvReader.h"
#include "exchange/EditorCommands.h"
#include "exchange/SheetColumns.h"
#include "exchange/SpreadsheetExport.h"
#include "exchange/XlsxReader.h"

#include <cmath>
#include <map>

namespace zelny {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of a blank used between digit groups at pos: a space, a
// no-break space or a narrow no-break space; 0 for anything else.
std::size_t groupBlankAt(std::string_view s, std::size_t pos) {
    for (const std::string_view blank :
         {std::string_view(" "), std::string_view("\u00A0"), std::string_view("\u202F")})
        if (s.substr(pos, blank.size()) == blank) return blank.size();
    return 0;
}

std::string_view trimAll(std::string_view s) {
    for (;;) {
        s = trimBlanks(s);
        if (const std::size_t n = groupBlankAt(s, 0)) {
            s.remove_prefix(n);
        } else if (s.size() >= 2 && groupBlankAt(s, s.size() - 2) == 2) {
            s.remove_suffix(2);
        } else if (s.size() >= 3 && groupBlankAt(s, s.size() - 3) == 3) {
            s.remove_suffix(3);
        } else {
            return s;
        }
    }
}

// A number as people write it, made plain for the field's own rule:
// surrounding blanks go, an amount may end with "zł", and a blank between
// digits is dropped where it separates a group of three ("1 234,56").
std::string plainNumberText(std::string_view text, bool amount) {
    // For example, "1 234,56 zł" loses "zł" and its blank, and the blank after "1" goes because
    // "234" follows it, giving "1234,56". In "12 34" or "1 2345" the blank stays, so the field's
    // own rule refuses the text.
    std::string_view s = trimAll(text);
    if (amount) {
        // The four case spellings of the unit are tried one by one, and at most one is removed.
        for (const std::string_view unit : {"zł", "ZŁ", "Zł", "zŁ"})
            if (s.ends_with(unit)) {
                s.remove_suffix(unit.size());
                s = trimAll(s);
                break;
            }
    }
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t blank = groupBlankAt(s, i);
        if (blank > 0 && i > 0 && isDigit(s[i - 1])) {
            const std::size_t next = i + blank;
            const bool group = next + 3 <= s.size() && isDigit(s[next]) && isDigit(s[next + 1]) &&
                               isDigit(s[next + 2]) && (next + 3 == s.size() || !isDigit(s[next + 3]));
            if (group) {
                i = next;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}

// The text a cell gives the field's text conversion.
std::string fieldText(const SheetCell& cell, const FieldDef& field) {
    if (cell.kind == SheetCell::Kind::Empty) return {};
    switch (field.kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
        if (cell.kind == SheetCell::Kind::Number) {
            // A number cell holds 12 as "12", but a writer may say "12.0".
            const auto v = parseReal(cell.text);
            // Values of 1e15 or more, and values with a fraction, are passed on as written, so the
            // field's own conversion decides about them.
            if (v && std::trunc(*v) == *v && std::fabs(*v) < 1e15)
                return std::to_string(static_cast<long long>(*v));
            return cell.text;
        }
        return plainNumberText(cell.text, false);
    case FieldKind::Currency:
    case FieldKind::Float:
        // Number cells already hold plain decimals with ".", so only text cells need cleaning.
        if (cell.kind == SheetCell::Kind::Number) return cell.text;
        return plainNumberText(cell.text, field.kind == FieldKind::Currency);
    case FieldKind::String:
        // The grid's edit mask upper-cases what is typed.
        return field.editMask.starts_with(">") ? upperCp1250(cell.text) : cell.text;
    }
    return cell.text;
}

const SheetCell& cellAt(const SheetRow& row, std::size_t column) {
    static const SheetCell empty;
    // Rows shorter than the header read as empty cells. The static empty cell keeps the returned
    // reference valid.
    return column < row.cells.size() ? row.cells[column] : empty;
}

// The header's columns: the table column of each sheet column (none for an
// unknown one).
struct HeaderMap {
    // This has one entry per header cell, with none for empty or unknown headers, so an index here
    // is also an index into each row's cells.
    std::vector<std::optional<SheetColumn>> columns;
    std::size_t numberColumn = 0;
    std::vector<bool> present; // by field
};

// Unknown headers are only collected. Two headers naming the same field, such as its title and its
// field name, stop the import, and so does a header with no "Numer" column.
HeaderMap mapHeader(const Table& table, const SheetRow& header, std::vector<std::string>& unknown) {
    HeaderMap map;
    map.present.assign(table.fieldCount(), false);
    std::optional<std::size_t> numberColumn;
    for (std::size_t i = 0; i < header.cells.size(); ++i) {
        const SheetCell& cell = header.cells[i];
        std::optional<SheetColumn> column;
        if (!cell.empty()) {
            column = columnOfHeader(table, cell.text);
            if (!column) {
                unknown.push_back(cell.text);
            } else if (map.present[column->field]) {
                throw EZelnyError(formatText("Kolumna \"%s\" występuje w nagłówku arkusza więcej niż raz.",
                                             {column->title}));
            } else {
                map.present[column->field] = true;
                if (table.fields()[column->field].name == "Numer") numberColumn = i;
            }
        }
        map.columns.push_back(column);
    }
    if (!numberColumn) throw EZelnyError("Arkusz nie ma kolumny \"Numer\" (nagłówek w pierwszym wierszu).");
    map.numberColumn = *numberColumn;
    return map;
}

// The record check of the table, and which column a broken rule concerns.
RowColour checkRow(const TDM& dm, int index, const Table& t, int row) {
    switch (index) {
    case 0:
        return dm.checkGroupRow(t, row, true);
    case 1:
        return dm.checkCodeRow(t, row, true);
    default:
        return dm.checkDepositRow(t, row, true);
    }
}

// Guesses which column a failed check concerns from the row's values. For a code, "Grupa" is
// blamed only when the number is within MaxCodes and the group is above MaxGroups; otherwise
// "Numer" is blamed.
const char* checkedField(const ModelProfile& p, int index, const Table& t, int row) {
    const std::int64_t numer = t.integerAt(row, "Numer");
    switch (index) {
    case 0:
        return numer > p.MaxGroups ? "Numer" : "VAT";
    case 1:
        return numer <= p.MaxCodes && t.integerAt(row, "Grupa") > p.MaxGroups ? "Grupa" : "Numer";
    default:
        return "Numer";
    }
}

// Builds the sheet's records in a scratch table of the same rules, so that
// the editor's table stays untouched until every row has been judged.
class RowJudge {
public:
    // The scratch table takes the editor's number format, so texts parse as they would in the
    // editor. existing_ skips editor records without a number.
    RowJudge(TDM& dm, int index, const HeaderMap& header)
        : dm_(dm), stage_(dm.profile()), index_(index), header_(header), target_(*dm.TableByIndex(index)),
          table_(*stage_.TableByIndex(index)) {
        stage_.setNumberFormat(target_.numberFormat());
        for (int r = 0; r < target_.recordCount(); ++r)
            if (!isNull(target_.valueAt(r, "Numer"))) existing_.emplace(target_.integerAt(r, "Numer"), r);
    }

    Table& staged() { return table_; }

    // Adds the row's record to the scratch table, or returns what is wrong.
    std::vector<RowProblem> judge(const SheetRow& row, bool merge) {
        std::vector<RowProblem> problems;
        const auto problem = [&](const std::string& column, const std::string& value, const std::string& m) {
            problems.push_back({row.number, column, value, m});
        };
        PendingAppend record(table_);
        const auto store = [&](std::size_t sheetColumn) {
            const SheetColumn& column = *header_.columns[sheetColumn];
            const SheetCell& cell = cellAt(row, sheetColumn);
            // A cell the reader marked as unusable is reported without being converted.
            if (!cell.problem.empty()) return problem(column.title, cell.text, cell.problem), false;
            try {
                table_.setText(column.field, fieldText(cell, table_.fields()[column.field]));
                return true;
            } catch (const EDataError& e) {
                problem(column.title, cell.text, e.what());
                return false;
            }
        };
        // The number first: a record it names is the starting point of a merge.
        if (store(header_.numberColumn) && merge && !table_.isNull("Numer")) {
            if (const auto it = existing_.find(table_.asInteger("Numer")); it != existing_.end())
                for (std::size_t f = 0; f < table_.fieldCount(); ++f)
                    table_.setValue(f, target_.valueAt(it->second, f));
        }
        // Every column is stored even after one fails, so a single pass reports all of a row's
        // conversion problems.
        for (std::size_t c = 0; c < header_.columns.size(); ++c)
            if (header_.columns[c] && c != header_.numberColumn) store(c);
        if (!problems.empty()) return problems;

        // A required field the sheet does not name takes its default.
        for (std::size_t f = 0; f < table_.fieldCount(); ++f) {
            const FieldDef& def = table_.fields()[f];
            // Only fields the sheet does not name get a default. A named column left blank stays
            // null and makes the post fail.
            if (def.required && table_.isNull(f) && !header_.present[f]) table_.setText(f, def.defaultText);
        }
        // A problem shows the sheet's own cell text when a column names the field, and the staged
        // text otherwise.
        const auto valueOf = [&](const std::string& field) {
            const std::size_t f = table_.field(field);
            for (std::size_t c = 0; c < header_.columns.size(); ++c)
                if (header_.columns[c] && header_.columns[c]->field == f) return cellAt(row, c).text;
            return table_.text(field);
        };
        try {
            record.post();
        } catch (const EDataError& e) {
            // Only a required field left empty stops a post.
            std::size_t f = 0;
            // The first required field that is still null is taken; when there is none, the last
            // field is.
            while (f + 1 < table_.fieldCount() && !(table_.fields()[f].required && table_.isNull(f)))
                ++f;
            return {{row.number, table_.fields()[f].displayLabel(), valueOf(table_.fields()[f].name), e.what()}};
        }
        const int at = table_.currentRow();
        try {
            // The check runs against the scratch TDM, and a broken rule becomes one of this row's
            // problems.
            checkRow(stage_, index_, table_, at);
        } catch (const EZelnyError& e) {
            const char* field = checkedField(dm_.profile(), index_, table_, at);
            problem(table_.fieldDef(field).displayLabel(), valueOf(field), e.what());
        }
        const std::int64_t numer = table_.asInteger("Numer");
        // The first sheet row that uses a number is remembered, so a repeat names that earlier
        // row.
        if (const auto [it, fresh] = seen_.emplace(numer, row.number); !fresh)
            problem(table_.fieldDef("Numer").displayLabel(), valueOf("Numer"),
                    formatText("Numery nie mogą się powtarzać: numer %d jest już w wierszu %d.",
                               {numer, it->second}));
        // Removing the row's record keeps the scratch table holding only rows without problems,
        // which is what apply copies.
        if (!problems.empty()) table_.remove();
        return problems;
    }

private:
    TDM& dm_;
    TDM stage_;
    int index_;
    const HeaderMap& header_;
    Table& target_;
    Table& table_;
    std::map<std::int64_t, int> existing_; // the editor's numbers and rows
    std::map<std::int64_t, int> seen_;     // the sheet's numbers and rows
};

// Copies the judged records into the editor's table.
void apply(Table& target, Table& staged, ImportMode mode, ImportResult& result) {
    ControlsDisabled quiet(target);
    CursorKeeper keeper(target);
    if (mode == ImportMode::Replace) target.clear();
    std::map<std::int64_t, Bookmark> numbers;
    for (int r = 0; r < target.recordCount(); ++r)
        if (!isNull(target.valueAt(r, "Numer")))
            numbers.emplace(target.integerAt(r, "Numer"), target.bookmarkAt(r));
    for (int r = 0; r < staged.recordCount(); ++r) {
        const std::int64_t numer = staged.integerAt(r, "Numer");
        const auto copy = [&] {
            for (std::size_t f = 0; f < target.fieldCount(); ++f)
                target.setValue(f, staged.valueAt(r, f));
        };
        if (const auto it = numbers.find(numer); it != numbers.end() && target.gotoBookmark(it->second)) {
            target.edit();
            copy();
            target.post();
            ++result.updated;
        } else {
            PendingAppend record(target);
            copy();
            record.post();
            numbers.emplace(numer, target.bookmark());
            ++result.added;
        }
    }
}

} // namespace

Sheet readSheetFile(const std::string& fileName) {
    // The extension is checked before the file is read, so a wrong name reads nothing.
    const SheetFormat format = sheetFormatOf(fileName);
    const std::string content = readWholeFile(fileName);
    return format == SheetFormat::Csv ? readCsv(content, fileName) : readXlsx(content, fileName);
}

ImportResult ImportSheet(TDM& dm, int index, const Sheet& sheet, const ImportOptions& options) {
    Table& target = *dm.TableByIndex(index);
    if (sheet.empty()) throw EZelnyError("Arkusz jest pusty: nie ma w nim nawet wiersza nagłówka.");
    ImportResult result;
    // The header is mapped before the pending edit is stored, so a bad header stops the import
    // first.
    const HeaderMap header = mapHeader(target, sheet.front(), result.unknownColumns);
    StorePendingEdit(target);

    RowJudge judge(dm, index, header);
    const bool merge = options.mode == ImportMode::Merge;
    for (std::size_t r = 1; r < sheet.size(); ++r) {
        // Rows from the first onwards are judged; the header row is not.
        if (sheet[r].empty()) continue;
        std::vector<RowProblem> problems = judge.judge(sheet[r], merge);
        if (problems.empty()) continue;
        // badRows counts rows, while problems may hold several entries for one row.
        ++result.badRows;
        result.problems.insert(result.problems.end(), problems.begin(), problems.end());
    }
    // Without skipInvalid, any bad row leaves the editor's table untouched, and applied stays
    // false.
    if (result.badRows > 0 && !options.skipInvalid) return result;
    // Skipping every row of a sheet that has some would change the table
    // for no record at all (a replace would only empty it).
    if (result.badRows > 0 && judge.staged().isEmpty()) return result;
    apply(target, judge.staged(), options.mode, result);
    result.applied = true;
    return result;
}

std::optional<ImportResult> ImportIntoEditor(TDM& dm, Dialogs& dialogs, int index,
                                             const std::string& fileName, const ImportOptions& options) {
    Table& table = *dm.TableByIndex(index);
    StorePendingEdit(table);
    // The file is read before the question, so an unreadable sheet fails without asking anything.
    const Sheet sheet = readSheetFile(fileName);
    // Only a replace of a non-empty table asks. Any answer other than Yes returns no result.
    if (options.mode == ImportMode::Replace && !table.isEmpty() &&
        dialogs.ask("Czy chcesz usunąć wszystkie " + tableWord(index) + " ?", Severity::Confirmation) !=
            Dialogs::Answer::Yes)
        return std::nullopt;
    return ImportSheet(dm, index, sheet, options);
}

std::string problemLine(const RowProblem& p) {
    return formatText("Wiersz %d, kolumna \"%s\", wartość \"%s\": %s", {p.row, p.column, p.value, p.message});
}

// The report lists the unknown columns, then one line per problem, then either a "nothing
// imported" line or a count of added and changed records. The second case adds a line about
// skipped rows when some were skipped.
std::string importReport(const ImportResult& result, int index) {
    std::string text;
    if (!result.unknownColumns.empty()) {
        text += "Pominięto nieznane kolumny:";
        for (std::size_t i = 0; i < result.unknownColumns.size(); ++i)
            text += (i ? ", \"" : " \"") + result.unknownColumns[i] + "\"";
        text += ".\r\n";
    }
    for (const RowProblem& p : result.problems)
        text += problemLine(p) + "\r\n";
    // This also covers a sheet whose rows all failed with skipInvalid set, because nothing was
    // applied then either.
    if (!result.applied && result.badRows > 0) {
        text += formatText("Wiersze z błędami: %d. Nic nie zostało zaimportowane.", {result.badRows});
        return text;
    }
    std::string table = tableWord(index);
    // ASCII arithmetic is enough here because each table word starts with an ASCII letter: "grupy"
    // becomes "Grupy".
    table[0] = static_cast<char>(table[0] - 'a' + 'A');
    text += formatText("%s: zaimportowano %d (nowe: %d, zmienione: %d).",
                       {table, result.added + result.updated, result.added, result.updated});
    if (result.badRows > 0) text += formatText("\r\nPominięte wiersze z błędami: %d.", {result.badRows});
    return text;
}

} // namespace zelny
