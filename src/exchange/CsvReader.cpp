/*
 * Turns CSV bytes into a Sheet of text cells: the content is brought to UTF-8, the separator is
 * taken from the first line, and libcsv parses the whole text while its callbacks gather cells and
 * rows into one CsvRows. Each row keeps the line number a spreadsheet would show, blank lines
 * included.
 */
#include "exchange/CsvReader.h"

#include "common/Cp1250.h"
#include "common/Errors.h"
#include "common/Format.h"

#include <csv.h>

#include <memory>

namespace zelny {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// What libcsv's callbacks build: cells of the row being read, and the row
// number a spreadsheet would show, blank lines counted.
struct CsvRows {
    Sheet sheet;
    SheetRow row;
    int number = 1;
    int lastEnd = 0; // the character that ended the previous row or blank line

    static void cell(void* data, std::size_t size, void* self) {
        auto& r = *static_cast<CsvRows*>(self);
        r.row.cells.push_back(SheetCell::makeText(std::string(static_cast<const char*>(data), size)));
    }

    // Called at every line end outside quotes: a row's end, the LF of a
    // CR LF pair, or a blank line.
    static void rowEnd(int end, void* self) {
        auto& r = *static_cast<CsvRows*>(self);
        // For "a;b\r\n\r\nc" the CR after b closes row 1 and its LF is skipped as part of the
        // pair; the blank line's CR raises the count to 3 and its LF is skipped, so c becomes row
        // 3.
        if (!r.row.cells.empty()) {
            r.row.number = r.number++;
            r.sheet.push_back(std::move(r.row));
            r.row = {};
        } else if (!(end == CSV_LF && r.lastEnd == CSV_CR)) {
            ++r.number;
        }
        r.lastEnd = end;
    }
};

int blankOrTab(unsigned char c) {
    return c == CSV_SPACE || c == CSV_TAB;
}

int blankOnly(unsigned char c) {
    return c == CSV_SPACE;
}

struct ParserFree {
    void operator()(csv_parser* p) const {
        csv_free(p);
        delete p;
    }
};

} // namespace

std::string csvText(std::string_view content, const std::string& fileName) {
    // Either UTF-16 byte order mark is refused with a file error before any other check.
    if (content.starts_with("\xFF\xFE") || content.starts_with("\xFE\xFF"))
        throw EZelnyFileError(formatText("Plik \"%s\" jest zapisany w kodowaniu UTF-16. Zapisz go jako CSV "
                                         "(UTF-8) i spróbuj ponownie.",
                                         {fileName}));
    if (content.starts_with(kBom)) return std::string(content.substr(kBom.size()));
    if (isUtf8(content)) return std::string(content);
    return fromCp1250(content);
}

char detectSeparator(std::string_view text) {
    int semicolons = 0, tabs = 0, commas = 0;
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote toggles twice, so the scan stays inside the value, and line ends inside
        // quotes do not end the first line.
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '\r' || c == '\n') break;
        semicolons += c == ';';
        tabs += c == '\t';
        commas += c == ',';
    }
    // On "a;b\tc" both counts are 1 and ';' wins; a line with no separator also gives ';'.
    if (semicolons >= tabs && semicolons >= commas) return ';';
    return tabs >= commas ? '\t' : ',';
}

Sheet readCsv(std::string_view content, const std::string& fileName) {
    const std::string text = csvText(content, fileName);
    const char separator = detectSeparator(text);

    std::unique_ptr<csv_parser, ParserFree> parser(new csv_parser);
    if (csv_init(parser.get(), CSV_REPALL_NL) != 0) throw std::bad_alloc();
    csv_set_delim(parser.get(), static_cast<unsigned char>(separator));
    // Characters this function accepts count as spaces around values, so with a tab separator only
    // the blank counts.
    csv_set_space_func(parser.get(), separator == '\t' ? blankOnly : blankOrTab);
    CsvRows rows;
    // csv_parse returns how many bytes it took; fewer than the whole text means a parse error.
    if (csv_parse(parser.get(), text.data(), text.size(), CsvRows::cell, CsvRows::rowEnd, &rows) !=
        text.size())
        throw EZelnyFileError(formatText("Nie można odczytać pliku \"%s\": %s.",
                                         {fileName, csv_strerror(csv_error(parser.get()))}));
    // Flushes a last row that has no line end after it.
    csv_fini(parser.get(), CsvRows::cell, CsvRows::rowEnd, &rows);
    return std::move(rows.sheet);
}

} // namespace zelny
