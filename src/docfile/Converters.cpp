// The column texts of the three editor tables in a document file.
#include "docfile/Document.h"

#include "data/NumberText.h"

namespace zelny {

namespace {

std::string integerColumn(const Table& t, const char* field) {
    const int width = t.fieldDef(field).columnWidth;
    if (t.isNull(field)) return std::string(static_cast<std::size_t>(width), ' ');
    return formatText("%" + std::to_string(width) + "d", {t.asInteger(field)});
}

// Left-aligned and blank-filled to the column's width; a longer text whole.
std::string leftColumn(const Table& t, const char* field, const std::string& text) {
    return formatText("%-" + std::to_string(t.fieldDef(field).columnWidth) + "s", {text});
}

std::string textColumn(const Table& t, const char* field) {
    return leftColumn(t, field, t.text(field));
}

// An empty number is written as zero.
std::string numberColumn(const Table& t, const char* field, int decimals, const NumberFormat& numbers) {
    const std::string format =
        "%" + std::to_string(t.fieldDef(field).columnWidth) + "." + std::to_string(decimals) + "f";
    const double v =
        t.fieldDef(field).kind == FieldKind::Currency ? t.asCurrency(field).toHundredths() : t.asFloat(field);
    return formatText(format, {v}, numbers);
}

std::string codeColumn(const Table& t, const char* field, const char* zero, const char* one) {
    const std::string v = t.text(field);
    return leftColumn(t, field, v == "0" ? zero : v == "1" ? one : "");
}

std::string trimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

void zero(Table& t, std::initializer_list<const char*> fields) {
    for (const char* f : fields)
        t.setInteger(f, 0);
}

} // namespace

SectionConverter standardConverter(int index, const NumberFormat& numbers) {
    switch (index) {
    case 0:
        return {[numbers](const Table& t) {
                    return std::vector<std::string>{integerColumn(t, "Numer"),
                                                    textColumn(t, "Nazwa"),
                                                    textColumn(t, "VAT"),
                                                    numberColumn(t, "Cena", 2, numbers),
                                                    codeColumn(t, "RodzajSprz", "No", "Na"),
                                                    integerColumn(t, "Limit"),
                                                    numberColumn(t, "LDW", 2, numbers),
                                                    numberColumn(t, "LDI", 3, numbers),
                                                    numberColumn(t, "LOW", 2, numbers),
                                                    numberColumn(t, "LOI", 3, numbers)};
                },
                [](Table& t, const std::vector<std::string>& c) {
                    t.setText("Numer", c[0]);
                    t.setText("Nazwa", trimRight(c[1]));
                    t.setText("VAT", c[2]);
                    t.setText("Cena", c[3]);
                    t.setText("RodzajSprz", c[4]); // "No"/"Na": the second letter decides
                    t.setText("Limit", c[5]);
                    zero(t, {"LDW", "LDI", "LOW", "LOI"});
                }};
    case 1:
        return {[numbers](const Table& t) {
                    return std::vector<std::string>{integerColumn(t, "Numer"),
                                                    textColumn(t, "Nazwa"),
                                                    integerColumn(t, "Grupa"),
                                                    numberColumn(t, "Cena", 2, numbers),
                                                    codeColumn(t, "RodzajCeny", "Pr", "Wp"),
                                                    numberColumn(t, "LDW", 2, numbers),
                                                    numberColumn(t, "LDI", 3, numbers)};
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
        return {[numbers](const Table& t) {
                    return std::vector<std::string>{
                        integerColumn(t, "Numer"),           numberColumn(t, "Cena", 2, numbers),
                        numberColumn(t, "LDWw", 2, numbers), numberColumn(t, "LDIw", 3, numbers),
                        numberColumn(t, "LDWz", 2, numbers), numberColumn(t, "LDIz", 3, numbers)};
                },
                [](Table& t, const std::vector<std::string>& c) {
                    t.setText("Numer", trimBlanks(c[0]));
                    t.setText("Cena", trimBlanks(c[1]));
                    zero(t, {"LDWw", "LDIw", "LDWz", "LDIz"});
                }};
    }
}

} // namespace zelny
