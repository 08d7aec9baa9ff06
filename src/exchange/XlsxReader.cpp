/*
 * Reads a spreadsheet workbook held in memory. Package opens the bytes as a zip archive and hands
 * out whole parts. XmlWalk runs expat over a part with callbacks. findParts follows the workbook's
 * relationships to the first sheet and the shared-string table, and readXlsx walks the sheet's
 * rows and cells, letting CellReader turn each gathered cell into a SheetCell. Shared strings are
 * read before the sheet because "s" cells refer to them by position. A package that cannot be
 * opened, a sheet part that is missing, unreadable or too big, and malformed XML raise
 * EZelnyFileError naming the file; cells without a usable value carry a problem text instead.
 */
#include "exchange/XlsxReader.h"

#include "common/Errors.h"
#include "common/Format.h"

#include <expat.h>
#include <zip.h>

#include <charconv>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelny {

namespace {

// A part bigger than this is refused rather than unpacked: a table of 3500
// codes takes well under a megabyte.
constexpr zip_uint64_t kMaxPartSize = 64u << 20;
// The last column a spreadsheet has (XFD).
constexpr std::size_t kMaxColumns = 16384;

std::string notXlsx(const std::string& fileName) {
    return formatText("Plik \"%s\" nie jest poprawnym arkuszem XLSX.", {fileName});
}

struct ZipClose {
    // zip_discard closes the read-only archive without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

class Package {
public:
    Package(std::string_view content, const std::string& fileName) : fileName_(fileName) {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free content, so the bytes must outlive the Package.
        zip_source_t* source = zip_source_buffer_create(content.data(), content.size(), 0, &error);
        if (source) {
            archive_.reset(zip_open_from_source(source, ZIP_RDONLY, &error));
            // A source the archive did not take over is freed here.
            if (!archive_) zip_source_free(source);
        }
        zip_error_fini(&error);
        if (!archive_) throw EZelnyFileError(notXlsx(fileName_));
    }

    // The part's bytes; none when the package has no such part.
    std::optional<std::string> part(const std::string& name) const {
        zip_stat_t st;
        zip_stat_init(&st);
        // A name absent from the archive gives nothing. A part whose size is not recorded, or is
        // over 64 MiB, raises an error before any memory is reserved for it.
        if (zip_stat(archive_.get(), name.c_str(), 0, &st) != 0) return std::nullopt;
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
            throw EZelnyFileError(formatText("Arkusz w pliku \"%s\" jest za duży.", {fileName_}));
        std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen(archive_.get(), name.c_str(), 0));
        if (!file) throw EZelnyFileError(notXlsx(fileName_));
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        // A short read counts as a broken package.
        if (zip_fread(file.get(), bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
            throw EZelnyFileError(notXlsx(fileName_));
        return bytes;
    }

private:
    std::unique_ptr<zip_t, ZipClose> archive_;
    std::string fileName_;
};

// An element's or attribute's name without its namespace (expat gives
// "namespace|name").
std::string_view localName(const char* name) {
    // With the '|' separator XmlWalk gives expat, a namespaced name arrives as the namespace URI,
    // '|' and the local part; unprefixed attributes carry no namespace.
    std::string_view n(name);
    const auto bar = n.rfind('|');
    return bar == std::string_view::npos ? n : n.substr(bar + 1);
}

bool hasNamespace(const char* name) {
    return std::string_view(name).find('|') != std::string_view::npos;
}

using Attributes = const char**;

std::string attribute(Attributes attrs, std::string_view local, bool namespaced = false) {
    // attrs is expat's null-terminated list of name and value pairs. The namespaced flag tells
    // r:id apart from a plain id. An absent attribute gives an empty text, which callers treat as
    // missing.
    for (int i = 0; attrs[i]; i += 2)
        if (localName(attrs[i]) == local && hasNamespace(attrs[i]) == namespaced) return attrs[i + 1];
    return {};
}

// Parses one XML part with handlers for element starts, ends and text.
class XmlWalk {
public:
    std::function<void(std::string_view, Attributes)> onStart;
    std::function<void(std::string_view)> onEnd;
    std::function<void(std::string_view)> onText;

    void parse(const std::string& xml, const std::string& fileName) {
        // The captureless lambdas below become expat's plain callbacks and find the walker through
        // the user data; any handler left unset is skipped.
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreateNS(nullptr, '|'),
                                                                            XML_ParserFree);
        if (!parser) throw std::bad_alloc();
        XML_SetUserData(parser.get(), this);
        XML_SetElementHandler(
            parser.get(),
            [](void* self, const char* name, const char** attrs) {
                auto& w = *static_cast<XmlWalk*>(self);
                if (w.onStart) w.onStart(localName(name), attrs);
            },
            [](void* self, const char* name) {
                auto& w = *static_cast<XmlWalk*>(self);
                if (w.onEnd) w.onEnd(localName(name));
            });
        XML_SetCharacterDataHandler(parser.get(), [](void* self, const char* s, int len) {
            auto& w = *static_cast<XmlWalk*>(self);
            if (w.onText) w.onText(std::string_view(s, static_cast<std::size_t>(len)));
        });
        // The whole part is parsed in one call marked final; the int cast fits because parts are
        // capped at 64 MiB.
        if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_ERROR)
            throw EZelnyFileError(notXlsx(fileName));
    }
};

// "xl/worksheets/sheet1.xml" from a relationship target of the workbook.
std::string partOfTarget(const std::string& target) {
    // Targets are relative to the workbook's folder unless they start with '/':
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "/xl/worksheets/sheet2.xml"
    // becomes "xl/worksheets/sheet2.xml".
    if (!target.empty() && target.front() == '/') return target.substr(1);
    return "xl/" + target;
}

struct WorkbookParts {
    std::string sheet = "xl/worksheets/sheet1.xml";
    std::string sharedStrings = "xl/sharedStrings.xml";
};

// The first sheet in the workbook's order and the shared strings, through
// the workbook's relationships.
WorkbookParts findParts(const Package& package, const std::string& fileName) {
    WorkbookParts parts;
    const auto workbook = package.part("xl/workbook.xml");
    const auto rels = package.part("xl/_rels/workbook.xml.rels");
    // Without the workbook or its relationships, the conventional part names are tried.
    if (!workbook || !rels) return parts;
    std::string firstSheetId;
    XmlWalk wb;
    wb.onStart = [&](std::string_view name, Attributes attrs) {
        // Only the first <sheet> counts; its r:id is a namespaced attribute, hence true.
        if (name == "sheet" && firstSheetId.empty()) firstSheetId = attribute(attrs, "id", true);
    };
    wb.parse(*workbook, fileName);
    XmlWalk rel;
    rel.onStart = [&](std::string_view name, Attributes attrs) {
        if (name != "Relationship") return;
        const std::string type = attribute(attrs, "Type");
        const std::string target = attribute(attrs, "Target");
        // When no relationship matches, the default sheet part stays.
        if (!firstSheetId.empty() && attribute(attrs, "Id") == firstSheetId)
            parts.sheet = partOfTarget(target);
        if (type.ends_with("/sharedStrings")) parts.sharedStrings = partOfTarget(target);
    };
    rel.parse(*rels, fileName);
    return parts;
}

// The texts of <si> entries: every <t> inside, phonetic runs left out.
std::vector<std::string> sharedStrings(const Package& package, const std::string& part,
                                       const std::string& fileName) {
    std::vector<std::string> strings;
    const auto xml = package.part(part);
    if (!xml) return strings;
    bool inText = false;
    int phonetic = 0;
    XmlWalk walk;
    walk.onStart = [&](std::string_view name, Attributes) {
        // Each <si> starts a new entry, so positions match the indexes that cells use. Several <t>
        // runs of rich text append into one entry, and text under <rPh> or before any <si> is
        // dropped.
        if (name == "si") strings.emplace_back();
        if (name == "rPh") ++phonetic;
        if (name == "t") inText = phonetic == 0 && !strings.empty();
    };
    walk.onEnd = [&](std::string_view name) {
        if (name == "rPh") --phonetic;
        if (name == "t") inText = false;
    };
    walk.onText = [&](std::string_view text) {
        if (inText) strings.back().append(text);
    };
    walk.parse(*xml, fileName);
    return strings;
}

// "BC12" -> column 54 (0-based); none without letters.
std::optional<std::size_t> columnOfReference(std::string_view ref) {
    std::size_t col = 0;
    std::size_t letters = 0;
    for (const char c : ref) {
        // Letters stop at the first digit or other character, and lower-case letters are not
        // taken. Worked: "BC12" gives 2 * 26 + 3 = 55, returned as 54.
        if (c < 'A' || c > 'Z') break;
        col = col * 26 + static_cast<std::size_t>(c - 'A' + 1);
        // More than three letters would pass column XFD, so the reference is refused.
        if (++letters > 3) return std::nullopt;
    }
    if (letters == 0) return std::nullopt;
    return col - 1;
}

// Gathers one <c> element and turns it into a cell.
struct CellReader {
    std::string type;
    std::string value, inlineText, formula;
    bool hasValue = false, hasFormula = false;

    SheetCell cell(const std::vector<std::string>& strings) const {
        SheetCell c;
        // An inline string takes its gathered text, even when that text is empty.
        if (type == "inlineStr") return SheetCell::makeText(inlineText);
        // Some writers leave an empty <v/> where the result would go.
        const bool valued = hasValue && (!value.empty() || type == "str");
        if (hasFormula && !valued) {
            c.kind = SheetCell::Kind::Text;
            c.problem = formatText("formuła =%s nie ma zapisanej wartości (otwórz plik w arkuszu "
                                   "kalkulacyjnym i zapisz go ponownie)",
                                   {formula});
            return c;
        }
        // With neither value nor formula, the default cell is returned.
        if (!valued) return c;
        if (type == "s") {
            std::size_t index = 0;
            const auto res = std::from_chars(value.data(), value.data() + value.size(), index);
            // A non-numeric index or one past the shared table gives a problem, and so does every
            // index when the table part was missing.
            if (res.ec != std::errc() || index >= strings.size()) {
                c.kind = SheetCell::Kind::Text;
                c.problem = "odwołanie do nieistniejącego tekstu";
                return c;
            }
            return SheetCell::makeText(strings[index]);
        }
        if (type == "e") {
            c.kind = SheetCell::Kind::Text;
            // The error code stays as text so the report can show what the sheet holds.
            c.text = value;
            c.problem = formatText("komórka zawiera błąd %s", {value});
            return c;
        }
        // Booleans, dates and string results keep their stored text.
        if (type == "str" || type == "b" || type == "d") return SheetCell::makeText(value);
        // Any other type, including none, is taken as a number and passed on as the stored digits.
        return SheetCell::makeNumber(value, 0);
    }
};

} // namespace

Sheet readXlsx(std::string_view content, const std::string& fileName) {
    const Package package(content, fileName);
    const WorkbookParts parts = findParts(package, fileName);
    const std::vector<std::string> strings = sharedStrings(package, parts.sharedStrings, fileName);
    const auto xml = package.part(parts.sheet);
    if (!xml) throw EZelnyFileError(notXlsx(fileName));

    // The callbacks share this state. row and cell gather what is open, and column is the position
    // the next cell takes. text points at the string the current <v>, <f> or inline <t> fills, and
    // phonetic counts open <rPh> elements so their text is ignored.
    Sheet sheet;
    SheetRow row;
    bool inRow = false;
    std::size_t column = 0;
    CellReader cell;
    std::string* text = nullptr; // what character data go to
    int phonetic = 0;
    bool inCell = false;

    XmlWalk walk;
    walk.onStart = [&](std::string_view name, Attributes attrs) {
        if (name == "row") {
            const std::string r = attribute(attrs, "r");
            int number = 0;
            const auto res = std::from_chars(r.data(), r.data() + r.size(), number);
            row = {};
            // A missing or bad row number continues from the last kept row, or is 1 for the first.
            row.number = res.ec == std::errc() && number > 0 ? number
                         : sheet.empty()                     ? 1
                                                             : sheet.back().number + 1;
            inRow = true;
            column = 0;
        } else if (name == "c" && inRow) {
            cell = {};
            cell.type = attribute(attrs, "t");
            // A cell without a readable reference takes the column after the previous one, since
            // column advances at each </c>.
            if (const auto c = columnOfReference(attribute(attrs, "r"))) column = *c;
            inCell = true;
        } else if (inCell && name == "v") {
            cell.hasValue = true;
            // text points into cell, which is reassigned but never moved at each <c>, so the
            // pointer stays valid.
            text = &cell.value;
        } else if (inCell && name == "f") {
            cell.hasFormula = true;
            text = &cell.formula;
        } else if (inCell && name == "rPh") {
            ++phonetic;
        } else if (inCell && name == "t" && phonetic == 0) {
            text = &cell.inlineText;
        }
    };
    walk.onEnd = [&](std::string_view name) {
        if (name == "v" || name == "f" || name == "t") {
            text = nullptr;
        } else if (name == "rPh") {
            --phonetic;
        } else if (name == "c" && inCell) {
            inCell = false;
            // Cells past the sheet's last column are dropped but still advance column. Empty cells
            // are not stored, and gaps before a stored cell are filled with default cells.
            if (column < kMaxColumns) {
                SheetCell c = cell.cell(strings);
                if (!c.empty()) {
                    if (row.cells.size() <= column) row.cells.resize(column + 1);
                    row.cells[column] = std::move(c);
                }
            }
            ++column;
        } else if (name == "row" && inRow) {
            inRow = false;
            // Rows holding no cells are not kept, so the vector's positions need not match the row
            // numbers the sheet gives.
            if (!row.empty()) sheet.push_back(std::move(row));
        }
    };
    walk.onText = [&](std::string_view s) {
        if (text) text->append(s);
    };
    walk.parse(*xml, fileName);
    return sheet;
}

} // namespace zelny
