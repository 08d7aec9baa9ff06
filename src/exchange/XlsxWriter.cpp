/*
 * Writes a Sheet as a one-sheet XLSX file. The xlsxwriter library builds the workbook in a private
 * temporary folder, and only after it has closed without error are its bytes read back and written
 * over the target through writeFileSafely. The first row is set bold and frozen, numbers get a
 * format by their count of decimals, and each column is widened to its longest content.
 */
#include "exchange/XlsxWriter.h"

#include "common/Cp1250.h"
#include "common/Errors.h"
#include "common/Format.h"
#include "docfile/FileIo.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace zelny {

namespace fs = std::filesystem;

namespace {

// A private folder for the workbook while the library writes it (it takes
// a file name, not a buffer); removed with everything in it.
class PrivateFolder {
public:
    PrivateFolder() {
        std::string pattern = (fs::temp_directory_path() / "zelny4-xlsx-XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the folder, so afterwards pattern holds
        // the real path.
        if (!mkdtemp(pattern.data()))
            throw EZelnyFileError("Nie można utworzyć folderu tymczasowego dla arkusza.");
        path_ = pattern;
    }
    ~PrivateFolder() {
        // Errors are ignored because a destructor must not throw; being non-copyable, the folder
        // is removed only by its one owner.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const char* numberFormat(int decimals) {
    // 0 gives whole numbers without grouping, 2 gives two grouped decimals, and any other count
    // gives three decimals.
    switch (decimals) {
    case 0:
        return "0";
    case 2:
        return "#,##0.00";
    default:
        return "#,##0.000";
    }
}

double plainValue(const std::string& plain) {
    double v = 0;
    // On a parse failure from_chars leaves v untouched, so text that is not a plain number with
    // '.' is written as 0.
    std::from_chars(plain.data(), plain.data() + plain.size(), v);
    return v;
}

void check(lxw_error error, const std::string& fileName) {
    if (error != LXW_NO_ERROR)
        throw EZelnyFileError(
            formatText("Nie można zapisać pliku \"%s\": %s.", {fileName, lxw_strerror(error)}));
}

} // namespace

void writeXlsx(const Sheet& sheet, const std::string& sheetName, const std::string& fileName) {
    // A target that cannot be replaced is refused before the work.
    checkSaveTarget(fileName);
    const PrivateFolder folder;
    const std::string work = (folder.path() / "arkusz.xlsx").string();
    const std::string tmpdir = folder.path().string();
    lxw_workbook_options options{};
    // The library's own temporary files go into the same folder, so they are removed with it.
    options.tmpdir = const_cast<char*>(tmpdir.c_str());
    lxw_workbook* book = workbook_new_opt(work.c_str(), &options);
    if (!book) throw EZelnyFileError(formatText("Nie można zapisać pliku \"%s\".", {fileName}));
    lxw_worksheet* ws = workbook_add_worksheet(book, sheetName.c_str());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    std::map<int, lxw_format*> numbers;
    // Formats belong to the workbook; one is made for each count of decimals and then reused.
    const auto formatOf = [&](int decimals) {
        auto& f = numbers[decimals];
        if (!f) {
            f = workbook_add_format(book);
            format_set_num_format(f, numberFormat(decimals));
        }
        return f;
    };

    std::vector<std::size_t> widths;
    for (std::size_t r = 0; r < sheet.size(); ++r) {
        const auto& cells = sheet[r].cells;
        if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const SheetCell& cell = cells[c];
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            lxw_error e = LXW_NO_ERROR;
            if (cell.kind == SheetCell::Kind::Number) {
                e = worksheet_write_number(ws, row, col, plainValue(cell.text), formatOf(cell.decimals));
                // Digits, a separator, a sign and digit groups.
                widths[c] = std::max(widths[c], cell.text.size() + cell.text.size() / 3 + 3);
            } else if (!cell.text.empty()) {
                e = worksheet_write_string(ws, row, col, cell.text.c_str(), r == 0 ? bold : nullptr);
                widths[c] = std::max(widths[c], utf8Length(cell.text));
            }
            if (e != LXW_NO_ERROR) {
                // The workbook is closed so the library releases it before check throws.
                workbook_close(book);
                check(e, fileName);
            }
        }
    }
    for (std::size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             static_cast<double>(std::max<std::size_t>(widths[c], 4) + 2), nullptr);
    worksheet_freeze_panes(ws, 1, 0);
    check(workbook_close(book), fileName);
    // The target is written only from the finished workbook; the folder and its work file go when
    // folder is destroyed, including when anything above throws.
    writeFileSafely(fileName, readWholeFile(work));
}

} // namespace zelny
