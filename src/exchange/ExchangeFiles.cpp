/*
 * Converts the three register tables to and from fixed-column text lines, and moves those lines
 * through files named per process in a temporary folder. Writing formats each record of a table,
 * or of a bookmark selection, with a RecordFormatter, converts it to code page 1250 and replaces
 * the file in one write. Reading splits the file into lines and appends one record per line
 * through a RecordParser. The formatters and parsers agree on column positions, and each number
 * has a fixed decimal-point column: the formatter forces a '.' there and the parser reads whatever
 * stands there as the point.
 */
#include "exchange/ExchangeFiles.h"

#include "common/Cp1250.h"
#include "common/Errors.h"
#include "common/Format.h"
#include "docfile/Document.h"
#include "docfile/FileIo.h"

#include <filesystem>


namespace zelny {

namespace fs = std::filesystem;

// The separator is added before the length test, so the 130-character limit counts it. An empty
// folder, or a longer one, leaves tempPrefix empty and the three names bare. Example: folder
// "/tmp" and process 1234 give "/tmp/zelny4-", then the id in eight hex digits, then "-".
ExchangeFileNames makeExchangeFileNames(const std::string& tempFolder, std::uint32_t processId) {
    ExchangeFileNames names;
    std::string folder = tempFolder;
    if (!folder.empty() && folder.back() != '/' &&
        folder.back() != static_cast<char>(fs::path::preferred_separator))
        folder += static_cast<char>(fs::path::preferred_separator);
    if (!folder.empty() && utf8Length(folder) <= 130)
        names.tempPrefix = folder + formatText("zelny4-%.8x-", {processId});
    names.groups = names.tempPrefix + "grupy.txt";
    names.codes = names.tempPrefix + "kody.txt";
    names.deposits = names.tempPrefix + "kaucje.txt";
    return names;
}

ExchangeFileNames systemExchangeFileNames() {
    std::error_code ec;
    // The error_code overload is used, so a missing temporary folder gives an empty string and
    // bare names rather than an exception.
    const fs::path temp = fs::temp_directory_path(ec);
    return makeExchangeFileNames(ec ? std::string() : temp.string(),
                                 currentProcessId());
}

// --- generic reader and writer ---

void WriteExchangeFile(const std::string& path, Table& table, const std::vector<Bookmark>* selection,
                       const RecordFormatter& formatter) {
    // The whole file is built in memory, each line converted to code page 1250 and ended with CR
    // LF. It is written only after the block closes, so the table's position and controls are
    // restored before the file is touched.
    std::string content;
    {
        ControlsDisabled quiet(table);
        CursorKeeper keeper(table);
        const auto add = [&] { content.append(toCp1250(formatter(table))).append("\r\n"); };
        if (selection) {
            // Bookmarks whose record is gone are skipped; the rest are written in selection order,
            // not table order.
            for (const Bookmark b : *selection)
                if (table.gotoBookmark(b)) add();
        } else {
            for (table.first(); !table.eof(); table.next())
                add();
        }
    }
    writeFileSafely(path, content);
}

void ReadExchangeFile(const std::string& path, TDM& dm, Table& table, const RecordParser& parser) {
    readExchangeContent(readWholeFile(path), dm, table, parser);
}

void readExchangeContent(std::string_view content, TDM& dm, Table& table, const RecordParser& parser) {
    LoadingScope loading(dm);
    ControlsDisabled quiet(table);
    CursorKeeper keeper(table);
    for (const std::string_view line : splitLines(content)) {
        // post sits inside the try, so a record refused when stored raises EDataError just as a
        // failing parse does. Both become EZelnyFileError with the line converted back from code
        // page 1250, and records posted earlier stay.
        PendingAppend record(table);
        try {
            parser(table, line);
            record.post();
        } catch (const EDataError&) {
            throw EZelnyFileError(invalidDataMessage(fromCp1250(line)));
        }
    }
}

void DeleteExchangeFiles(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
        std::error_code ec;
        // Failures go into ec and are dropped, so one file that cannot be removed does not stop
        // the rest.
        fs::remove(p, ec);
    }
}

// --- formatters ---

namespace {

// Prices and counters always carry "." in their decimal-point column.
void forcePoint(std::string& line, std::size_t column) {
    if (column <= line.size()) line[column - 1] = '.';
}

double price(const Table& t, const char* field) {
    return t.asCurrency(field).toHundredths();
}

} // namespace

std::string FormatGroupRecord(const Table& groups) {
    // Only the first character, uppercased, decides. A to F give the hex masks 01 to 20, and
    // anything else keeps "40". Example: VAT "c" becomes "C", which gives mask "04".
    const std::string vat = upperCp1250(utf8Left(groups.text("VAT"), 1));
    static const std::pair<const char*, const char*> masks[] = {{"A", "01"}, {"B", "02"}, {"C", "04"},
                                                                {"D", "08"}, {"E", "10"}, {"F", "20"}};
    std::string mask = "40";
    for (const auto& [letter, bits] : masks)
        if (vat == letter) mask = bits;
    // Example: RodzajSprz "1" and VAT "-" give 4 + 3 = 7, written by %.2x as "07". VAT "+" alone
    // gives 1.
    const int flags = (groups.text("RodzajSprz") == "1" ? 4 : 0) + (vat == "+" ? 1 : vat == "-" ? 3 : 0);
    // Columns: number 1-2, mask 4-5, limit 7-8, flags 10-11, price 13-21, name 23-38, each
    // followed by a comma. ParseGroupRecord reads the same positions, including the point at 19.
    std::string line =
        formatText("%2d,%2s,%2d,%.2x,%9f,%-16s,", {groups.asInteger("Numer"), mask, groups.asInteger("Limit"),
                                                   flags, price(groups, "Cena"), groups.text("Nazwa")});
    forcePoint(line, 19);
    return line;
}

std::string FormatCodeRecord(const Table& codes) {
    const int kind = codes.text("RodzajCeny") == "1" ? 1 : 0;
    // Columns: number 1-4, group 6-7, price kind 9-10, price 12-20 with the point at 18, name
    // 22-37.
    std::string line =
        formatText("%4d,%2d,%.2x,%9f,%-16s,", {codes.asInteger("Numer"), codes.asInteger("Grupa"), kind,
                                               price(codes, "Cena"), codes.text("Nazwa")});
    forcePoint(line, 18);
    return line;
}

std::string FormatCodeDeleteRecord(const Table& codes) {
    return formatText("%4d,00,00,", {codes.asInteger("Numer")});
}

std::string FormatDepositRecord(const Table& deposits) {
    std::string line = formatText("%4d,%9f,", {deposits.asInteger("Numer"), price(deposits, "Cena")});
    forcePoint(line, 12);
    return line;
}

// --- parsers ---

namespace {

// Columns from..to (1-based, inclusive) of a line, cut where it ends.
std::string_view columns(std::string_view line, std::size_t from, std::size_t to) {
    // A start past the end gives an empty view, and substr shortens a range that runs past the
    // end, so partial fields come back short instead of failing.
    if (from > line.size()) return {};
    return line.substr(from - 1, to - from + 1);
}

// A number's columns, whatever stands in its decimal-point column read as
// the decimal point.
std::string numberColumns(std::string_view line, std::size_t from, std::size_t to, std::size_t point) {
    // Example: columns 13-21 holding "    12,50" with point column 19 get '.' at index 6, giving "
    // 12.50". Text cut too short to reach the point column is returned as it is.
    std::string text(columns(line, from, to));
    if (point - from < text.size()) text[point - from] = '.';
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// One hexadecimal digit at a column, 0 when it is not one.
int flagDigit(std::string_view line, std::size_t column) {
    // A column outside the line and a character that is not a hex digit both read as 0, so absent
    // flags mean no flags set.
    const int d = column <= line.size() ? hexDigit(line[column - 1]) : -1;
    return d < 0 ? 0 : d;
}

std::string nameColumns(std::string_view line, std::size_t from, std::size_t to) {
    std::string_view name = columns(line, from, to);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return fromCp1250(name);
}

void zero(Table& t, std::initializer_list<const char*> fields) {
    for (const char* f : fields)
        t.setInteger(f, 0);
}

} // namespace

void ParseGroupRecord(Table& groups, std::string_view line, const ModelProfile& profile) {
    const std::size_t n = line.size();
    if (n < 38) return; // no number: the record is refused when stored
    groups.setText("Numer", fromCp1250(columns(line, 1, 2)));
    groups.setText("Nazwa", nameColumns(line, 23, 38));

    const std::string_view maskText = columns(line, 4, 5);
    int mask = 64;
    // A short mask, or one that is not two hex digits, counts as 64, the same as "40". A valid
    // value outside the seven cases gives "?". Example: "08" gives 8, which gives "D".
    if (maskText.size() == 2 && hexDigit(maskText[0]) >= 0 && hexDigit(maskText[1]) >= 0)
        mask = hexDigit(maskText[0]) * 16 + hexDigit(maskText[1]);
    const char* letter = "?";
    switch (mask) {
    case 1:
        letter = "A";
        break;
    case 2:
        letter = "B";
        break;
    case 4:
        letter = "C";
        break;
    case 8:
        letter = "D";
        break;
    case 16:
        letter = "E";
        break;
    case 32:
        letter = "F";
        break;
    case 64:
        letter = profile.LetterZModel ? "Z" : "G";
        break;
    default:
        break;
    }
    groups.setString("VAT", letter);

    groups.setText("Cena", numberColumns(line, 13, 21, 19));
    // The second flag digit, at column 11, overrides the letter: low bits 01 give "+" and 11 give
    // "-", and bit 4 selects immediate sale. Example: "07" gives 7, which means "-" and
    // Natychmiast.
    const int flags = flagDigit(line, 11);
    if ((flags & 3) == 1) groups.setString("VAT", "+");
    if ((flags & 3) == 3) groups.setString("VAT", "-");
    groups.setText("RodzajSprz", (flags & 4) ? "Natychmiast." : "Normalna");
    groups.setText("Limit", fromCp1250(columns(line, 8, 8)));
    // Counters are read only from lines of 86 or more characters; shorter lines set all four to 0.
    if (n < 86) {
        zero(groups, {"LDW", "LDI", "LOW", "LOI"});
    } else {
        groups.setText("LDW", numberColumns(line, 40, 52, 50));
        groups.setText("LDI", numberColumns(line, 54, 62, 59));
        groups.setText("LOW", numberColumns(line, 64, 76, 74));
        groups.setText("LOI", numberColumns(line, 78, 86, 83));
    }
}

void ParseCodeRecord(Table& codes, std::string_view line) {
    const std::size_t n = line.size();
    if (n < 37) return;
    codes.setText("Numer", fromCp1250(columns(line, 1, 4)));
    codes.setText("Nazwa", nameColumns(line, 22, 37));
    codes.setText("Grupa", fromCp1250(columns(line, 6, 7)));
    codes.setText("Cena", numberColumns(line, 12, 20, 18));
    codes.setText("RodzajCeny", (flagDigit(line, 10) & 1) ? "Wprowadz." : "Program.");
    // Counters need at least 61 characters; shorter lines set both to 0.
    if (n < 61) {
        zero(codes, {"LDW", "LDI"});
    } else {
        codes.setText("LDW", numberColumns(line, 39, 51, 49));
        codes.setText("LDI", numberColumns(line, 53, 61, 58));
    }
}

void ParseDepositRecord(Table& deposits, std::string_view line) {
    const std::size_t n = line.size();
    if (n < 14) return;
    deposits.setText("Numer", fromCp1250(columns(line, 1, 4)));
    deposits.setText("Cena", numberColumns(line, 6, 14, 12));
    // Below 14 characters nothing is set, and below 60 the four counters are set to 0.
    if (n < 60) {
        zero(deposits, {"LDWw", "LDIw", "LDWz", "LDIz"});
    } else {
        deposits.setText("LDWw", numberColumns(line, 16, 28, 26));
        deposits.setText("LDIw", numberColumns(line, 30, 38, 35));
        deposits.setText("LDWz", numberColumns(line, 40, 52, 50));
        deposits.setText("LDIz", numberColumns(line, 54, 62, 59));
    }
}

} // namespace zelny
