// The column texts of the three editor tables in a document file.
#include "docfile/Document.h"

#include "common/Cp1250.h"
#include "data/NumberText.h"

#include <charconv>
#include <cmath>

namespace zelny {

namespace {

// Each column is written into the text of the record before, reusing its
// room. Widths count characters, as formatText's do.

void padLeft(std::string& out, std::string_view text, int width) {
    // Widths count UTF-8 characters, not bytes, so a name with Polish letters lines up like plain
    // ASCII text. The text is right-aligned with spaces, and a text longer than the width is kept
    // whole. Clearing rather than reassigning keeps the string's room from the previous record.
    const std::size_t length = utf8Length(text);
    out.clear();
    if (static_cast<std::size_t>(width) > length) out.append(static_cast<std::size_t>(width) - length, ' ');
    out.append(text);
}

void integerColumn(const Table& t, const char* field, std::string& out) {
    const std::size_t f = t.field(field);
    const int width = t.fields()[f].columnWidth;
    // A null integer becomes a column of blanks of the full width rather than a zero.
    if (t.isNull(f)) {
        out.assign(static_cast<std::size_t>(width), ' ');
        return;
    }
    // 24 characters hold any int64_t: at most 19 digits plus a sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, t.asInteger(f)).ptr;
    padLeft(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

// Left-aligned and blank-filled to the column's width; a longer text whole.
void leftColumn(const Table& t, std::size_t f, std::string_view text, std::string& out) {
    const std::size_t width = static_cast<std::size_t>(t.fields()[f].columnWidth);
    const std::size_t length = utf8Length(text);
    // A text longer than the column is kept whole, so that row's column is wider than the others.
    out.assign(text);
    if (width > length) out.append(width - length, ' ');
}

void textColumn(const Table& t, const char* field, std::string& out) {
    const std::size_t f = t.field(field);
    // A string value is passed without copying. Every other kind, null included, goes through
    // text(), which gives an empty text for a null.
    if (const auto* text = std::get_if<std::string>(&t.value(f)))
        leftColumn(t, f, *text, out);
    else
        leftColumn(t, f, t.text(f), out);
}

// An empty number is written as zero.
void numberColumn(const Table& t, const char* field, int decimals, const NumberFormat& numbers,
                  std::string& out) {
    const std::size_t f = t.field(field);
    const FieldDef& def = t.fields()[f];
    // Currency is rounded to hundredths on its exact units before printing, so 2,675 prints as
    // 2,68 and not 2,67. A null reads as 0 through either typed read.
    const double v = def.kind == FieldKind::Currency ? t.asCurrency(f).toHundredths() : t.asFloat(f);
    char buffer[400];
    // The buffer is large enough for a finite double in fixed notation. The isfinite test sends
    // infinity or NaN, which to_chars would print as text, to formatText instead.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    if (written.ec != std::errc() || !std::isfinite(v)) { // beyond any field's range: the general path
        out = formatText("%" + std::to_string(def.columnWidth) + "." + std::to_string(decimals) + "f", {v},
                         numbers);
        return;
    }
    // to_chars always writes '.', so it is replaced with the table's decimal separator. For
    // example, 12.50 becomes 12,50 when the separator is ','.
    for (char* c = buffer; c != written.ptr; ++c)
        if (*c == '.') *c = numbers.decimalSeparator;
    padLeft(out, std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)), def.columnWidth);
}

void codeColumn(const Table& t, const char* field, const char* zero, const char* one, std::string& out) {
    const std::size_t f = t.field(field);
    const std::string v = t.text(f);
    // Only the texts "0" and "1" get a label. For example, RodzajSprz 1 gives "Na". Any other
    // value, including a null (empty text), gives a blank-filled column.
    leftColumn(t, f, v == "0" ? zero : v == "1" ? one : "", out);
}

std::string_view trimRight(std::string_view s) {
    // Only trailing spaces are removed: the padding that leftColumn adds. Leading spaces are kept.
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Each setInteger call needs the table to be in Edit or Insert state, and each one runs the
// field's onChange.
void zero(Table& t, std::initializer_list<const char*> fields) {
    for (const char* f : fields)
        t.setInteger(f, 0);
}

} // namespace

// Index 0 and index 1 choose the first two tables, and any other index chooses the third. Each
// result is a pair of functions. The first writes the current record's columns, and the second
// reads edited columns back through setText.
SectionConverter standardConverter(int index, const NumberFormat& numbers) {
    switch (index) {
    case 0:
        return {[numbers](const Table& t, std::vector<std::string>& c) {
                    // Resizing keeps strings that are already in the vector, so each column can
                    // reuse its room from the previous record.
                    c.resize(10);
                    integerColumn(t, "Numer", c[0]);
                    textColumn(t, "Nazwa", c[1]);
                    textColumn(t, "VAT", c[2]);
                    numberColumn(t, "Cena", 2, numbers, c[3]);
                    codeColumn(t, "RodzajSprz", "No", "Na", c[4]);
                    integerColumn(t, "Limit", c[5]);
                    numberColumn(t, "LDW", 2, numbers, c[6]);
                    numberColumn(t, "LDI", 3, numbers, c[7]);
                    numberColumn(t, "LOW", 2, numbers, c[8]);
                    numberColumn(t, "LOI", 3, numbers, c[9]);
                },
                [](Table& t, const std::vector<std::string>& c) {
                    t.setText("Numer", c[0]);
                    t.setText("Nazwa", trimRight(c[1]));
                    t.setText("VAT", c[2]);
                    t.setText("Cena", c[3]);
                    t.setText("RodzajSprz", c[4]); // "No"/"Na": the second letter decides
                    t.setText("Limit", c[5]);
                    // The four L fields are never read back from their columns. They are always
                    // set to 0.
                    zero(t, {"LDW", "LDI", "LOW", "LOI"});
                }};
    case 1:
        return {[numbers](const Table& t, std::vector<std::string>& c) {
                    c.resize(7);
                    integerColumn(t, "Numer", c[0]);
                    textColumn(t, "Nazwa", c[1]);
                    integerColumn(t, "Grupa", c[2]);
                    numberColumn(t, "Cena", 2, numbers, c[3]);
                    codeColumn(t, "RodzajCeny", "Pr", "Wp", c[4]);
                    numberColumn(t, "LDW", 2, numbers, c[5]);
                    numberColumn(t, "LDI", 3, numbers, c[6]);
                },
                [](Table& t, const std::vector<std::string>& c) {
                    t.setText("Numer", c[0]);
                    t.setText("Nazwa", trimRight(c[1]));
                    t.setText("Grupa", c[2]);
                    t.setText("Cena", c[3]);
                    t.setText("RodzajCeny", c[4]); // "Pr"/"Wp": the first letter decides
                    zero(t, {"LDW", "LDI"});
                }};
    default:
        return {[numbers](const Table& t, std::vector<std::string>& c) {
                    c.resize(6);
                    integerColumn(t, "Numer", c[0]);
                    numberColumn(t, "Cena", 2, numbers, c[1]);
                    numberColumn(t, "LDWw", 2, numbers, c[2]);
                    numberColumn(t, "LDIw", 3, numbers, c[3]);
                    numberColumn(t, "LDWz", 2, numbers, c[4]);
                    numberColumn(t, "LDIz", 3, numbers, c[5]);
                },
                [](Table& t, const std::vector<std::string>& c) {
                    // Both columns are trimmed with trimBlanks before conversion. The other four
                    // fields are zeroed, as in the first two tables.
                    t.setText("Numer", trimBlanks(c[0]));
                    t.setText("Cena", trimBlanks(c[1]));
                    zero(t, {"LDWw", "LDIw", "LDWz", "LDIz"});
                }};
    }
}

} // namespace zelny
