/*
 * Writes a Sheet as ';'-separated UTF-8 with a leading byte order mark and CR LF after each row;
 * number cells are padded to their decimals with a decimal comma and never quoted, and text cells
 * are quoted only where needed.
 */
#include "exchange/CsvWriter.h"

namespace zelny {

namespace {

constexpr char kSeparator = ';';

// Quotes where a reader would otherwise split, join or trim the value.
std::string csvValue(std::string_view text) {
    // A leading or trailing blank or tab also needs quotes; x"y is written as "x""y", the inner
    // quote doubled.
    const bool needsQuotes = text.find_first_of(";\"\r\n") != std::string_view::npos ||
                             (!text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                                                text.back() == ' ' || text.back() == '\t'));
    if (!needsQuotes) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

} // namespace

std::string paddedNumber(std::string_view plain, int decimals, char separator) {
    std::string out(plain);
    auto point = out.find('.');
    // With decimals 2, "12" becomes "12.", then "12.00", then "12,00"; extra decimals are kept,
    // and with decimals 0 a number without a point stays as it is.
    if (point == std::string::npos && decimals > 0) {
        point = out.size();
        out += '.';
    }
    if (point != std::string::npos) {
        const std::size_t have = out.size() - point - 1;
        if (have < static_cast<std::size_t>(decimals)) out.append(decimals - have, '0');
        out[point] = separator;
    }
    return out;
}

std::string writeCsv(const Sheet& sheet) {
    std::string out = "\xEF\xBB\xBF";
    for (const SheetRow& row : sheet) {
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (i > 0) out += kSeparator;
            const SheetCell& c = row.cells[i];
            if (c.kind == SheetCell::Kind::Number)
                out += paddedNumber(c.text, c.decimals, ',');
            else
                out += csvValue(c.text);
        }
        out += "\r\n";
    }
    return out;
}

} // namespace zelny
