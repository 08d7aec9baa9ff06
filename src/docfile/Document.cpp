/*
 * Reads and writes the document text format. Each known section starts with a "[Name]" line
 * carrying a column list, followed by one fixed-column line per table record. Loading first checks
 * every section line with knownSections, then walks the lines and hands each chosen section to
 * ReadSection. ReadSection cuts each record line by the header's positions and widths, converts it
 * from code page 1250 and passes the texts to the section's converter. Saving writes headerLine
 * and then each record's column texts, each followed by a comma. A section's index is its position
 * in sectionNames, its converter slot and its bit position in a section set.
 */
#include "docfile/Document.h"

#include "data/NumberText.h"
#include "common/Cp1250.h"
#include "common/Errors.h"
#include "docfile/FileIo.h"

namespace zelny {

const std::array<const char*, 3> sectionNames = {"Grupy", "Kody", "Kaucje"};

std::string corruptFileMessage(const std::string& fileName) {
    return formatText("Plik \"%s\" jest uszkodzony.", {fileName});
}

std::string invalidDataMessage(const std::string& line) {
    // A NUL would end the message wherever it is shown as a C string.
    std::string shown;
    for (const char c : line)
        shown += c == '\0' ? std::string(kNulMark) : std::string(1, c);
    return formatText("Niepoprawne dane w pliku wejściowym: \r%s\rWczytywanie zostało przerwane", {shown});
}

namespace {

// A linear, case-sensitive comparison. The -1 for an unlisted name makes callers skip that section
// as unknown.
int sectionIndex(std::string_view name) {
    for (std::size_t i = 0; i < sectionNames.size(); ++i)
        if (name == sectionNames[i]) return static_cast<int>(i);
    return -1;
}

// The name between "[" and "]" of a section line, or an error when the "]"
// is missing or stands right after the "[".
std::string_view bracketedName(std::string_view line, const std::string& fileName) {
    const auto close = line.find(']');
    // "[]" gives close 1 and is refused. "[Kody] ..." gives close 5 and the name substr(1, 4),
    // "Kody".
    if (close == std::string_view::npos || close < 2) throw EZelnyFileError(corruptFileMessage(fileName));
    return line.substr(1, close - 1);
}

struct Column {
    // ReadSection subtracts one to get the offset into the line.
    std::size_t position = 0; // 1-based
    std::size_t width = 0;
    // A field left unlisted gets its default text on loading.
    bool listed = false;
};

// The header's column list: "Name=position,width;" entries. Entries for
// fields the table lacks are skipped.
std::vector<Column> parseColumnList(std::string_view list, const Table& table, const std::string& fileName) {
    const auto corrupt = [&] { return EZelnyFileError(corruptFileMessage(fileName)); };
    // One entry per table field, indexed by field number; fields the header does not name stay
    // unlisted.
    std::vector<Column> columns(table.fieldCount());
    while (!list.empty() && list.front() == ' ')
        list.remove_prefix(1);
    while (!list.empty()) {
        const auto semi = list.find(';');
        // Five characters is the shortest acceptable entry, as in "A=1,1". An entry without its
        // ";" makes the list corrupt, so the last entry must end with one, as headerLine writes
        // it.
        if (semi == std::string_view::npos || semi < 5) throw corrupt();
        const std::string_view entry = list.substr(0, semi);
        list.remove_prefix(semi + 1);
        const auto eq = entry.find('=');
        if (eq == std::string_view::npos || eq < 1) throw corrupt();
        const int field = table.fieldIndex(entry.substr(0, eq));
        // An unknown name is skipped before its position and width are checked. A name given twice
        // takes its later entry.
        if (field < 0) continue;
        const std::string_view place = entry.substr(eq + 1);
        const auto comma = place.find(',');
        if (comma == std::string_view::npos || comma < 1) throw corrupt();
        const auto position = parseInteger(place.substr(0, comma));
        const auto width = parseInteger(place.substr(comma + 1));
        // Positions and widths below 1 are refused, so the 1-based arithmetic in ReadSection never
        // wraps below zero.
        if (!position || !width || *position < 1 || *width < 1) throw corrupt();
        columns[field] = {static_cast<std::size_t>(*position), static_cast<std::size_t>(*width), true};
    }
    return columns;
}

// The set of known sections the lines hold. A broken section line, or a
// known section met a second time (loading it would silently replace the
// first one's records), makes the file damaged.
int knownSections(const std::vector<std::string_view>& lines, const std::string& fileName) {
    // Bit 1 << index is set for each section found.
    int set = 0;
    for (const std::string_view line : lines) {
        if (line.empty() || line.front() != '[') continue;
        const int index = sectionIndex(bracketedName(line, fileName));
        if (index < 0) continue;
        // A second "[Kody]" line finds bit 2 already set and fails here.
        if (set & (1 << index))
            throw EZelnyFileError(corruptFileMessage(fileName) + "\r" +
                                  formatText("Sekcja [%s] występuje w nim więcej niż raz.",
                                             {sectionNames[static_cast<std::size_t>(index)]}));
        set |= 1 << index;
    }
    return set;
}

} // namespace

DocumentFile::DocumentFile(TDM& dm, const NumberFormat& numbers) : dm_(dm), numbers_(numbers) {
    // Three slots, one per entry of sectionNames.
    for (int i = 0; i < 3; ++i)
        converters_[i] = standardConverter(i, numbers);
}

void DocumentFile::registerConverter(int index, SectionConverter converter) {
    // at() throws std::out_of_range for an index outside 0..2.
    converters_.at(static_cast<std::size_t>(index)) = std::move(converter);
}

std::string DocumentFile::headerLine(int index, const Table& table) {
    std::string line = "[" + std::string(sectionNames.at(static_cast<std::size_t>(index))) + "] ";
    // Positions advance by width plus one separator. Widths 2 and 16 give "Numer=1,2;Nazwa=4,16;".
    // Fields with width 0 or less are not written, so on loading they take their default text.
    int position = 1;
    for (const FieldDef& f : table.fields()) {
        if (f.columnWidth <= 0) continue;
        line += formatText("%s=%d,%d;", {f.name, position, f.columnWidth});
        position += f.columnWidth + 1;
    }
    return line;
}

// --- scanning ---

int DocumentFile::ScanSections(const std::string& fileName) {
    return scanContent(readWholeFile(fileName), fileName);
}

int DocumentFile::presentSections(const std::string& fileName) const {
    return scanContent(readWholeFile(fileName), fileName, false);
}

int DocumentFile::scanContent(std::string_view content, const std::string& fileName, bool offeredOnly) const {
    int set = knownSections(splitLines(content), fileName);
    // Without a deposit table in the profile, the deposits bit (4) is cleared, so that section is
    // never offered.
    if (offeredOnly && !dm_.profile().DepositTable) set &= ~SectionDeposits;
    return set;
}

// --- loading ---

void DocumentFile::LoadDocument(const std::string& fileName, int sectionSet, bool deleteFirst) {
    const std::string content = readWholeFile(fileName);
    loadContent(content, fileName, sectionSet, deleteFirst);
}

void DocumentFile::loadContent(std::string_view content, const std::string& fileName, int sectionSet,
                               bool deleteFirst) {
    LoadingScope loading(dm_);
    const std::vector<std::string_view> lines = splitLines(content);
    // A damaged file is refused before anything is loaded from it.
    knownSections(lines, fileName);
    if (lines.empty()) return;
    // The test for the end comes after a line has been taken: a section
    // header on the file's last line, with no records, is not read.
    std::size_t current = 0;
    std::size_t next = 1;
    while (next < lines.size()) {
        const std::string_view line = lines[current];
        if (line.empty() || line.front() != '[') {
            current = next++;
            continue;
        }
        const std::string_view name = bracketedName(line, fileName);
        const int index = sectionIndex(name);
        if (index < 0 || !(sectionSet & (1 << index))) {
            current = next++;
            continue;
        }
        // The text after "]" includes the leading space, which parseColumnList strips.
        const std::string_view columns = line.substr(line.find(']') + 1);
        // ReadSection returns the index of the "[" line that ended the section, or lines.size().
        // That line becomes current, so the next section is examined rather than skipped.
        current = ReadSection(index, columns, deleteFirst, lines, next, fileName);
        if (current >= lines.size()) break;
        next = current + 1;
    }
}

std::size_t DocumentFile::ReadSection(int index, std::string_view columnList, bool deleteFirst,
                                      const std::vector<std::string_view>& lines, std::size_t next,
                                      const std::string& fileName) {
    Table& table = *dm_.TableByIndex(index);
    const SectionConverter& converter = converters_[static_cast<std::size_t>(index)];
    const std::vector<Column> columns = parseColumnList(columnList, table, fileName);

    ControlsDisabled quiet(table);
    // Only the table of a section actually being read is cleared; tables of sections that are not
    // chosen keep their records.
    if (deleteFirst) table.clear();
    CursorKeeper keeper(table);

    // One text per field, reused for every line of the section.
    std::vector<std::string> texts(table.fieldCount());
    for (; next < lines.size(); ++next) {
        const std::string_view line = lines[next];
        // Empty lines inside a section are skipped and do not end it.
        if (line.empty()) continue;
        if (line.front() == '[') return next;
        for (std::size_t f = 0; f < texts.size(); ++f) {
            const Column& c = columns[f];
            if (!c.listed)
                texts[f] = table.fields()[f].defaultText;
            else if (c.position - 1 >= line.size())
                texts[f].clear();
            else {
                texts[f].clear();
                appendFromCp1250(texts[f], line.substr(c.position - 1, c.width));
            }
        }
        PendingAppend record(table); // no incomplete record stays
        try {
            converter.ColumnsToRecord(table, texts);
        } catch (const EDataError&) {
            throw EZelnyFileError(invalidDataMessage(fromCp1250(line)));
        }
        record.post();
    }
    return next;
}

// --- saving ---

void DocumentFile::SaveDocument(const std::string& fileName, int sectionSet) {
    // The whole content is built in memory before the file is touched.
    writeFileSafely(fileName, saveContent(sectionSet));
}

std::string DocumentFile::saveContent(int sectionSet) {
    std::string out;
    std::vector<std::string> texts;
    for (int index = 0; index < 3; ++index) {
        if (!(sectionSet & (1 << index))) continue;
        Table& table = *dm_.TableByIndex(index);
        const SectionConverter& converter = converters_[static_cast<std::size_t>(index)];
        appendCp1250(out, headerLine(index, table));
        out += "\r\n";
        // Two bytes for CR LF, plus each column's width and its comma; this is only a reservation
        // estimate.
        std::size_t lineLength = 2;
        for (const FieldDef& f : table.fields())
            if (f.columnWidth > 0) lineLength += static_cast<std::size_t>(f.columnWidth) + 1;
        out.reserve(out.size() + lineLength * static_cast<std::size_t>(table.recordCount()));
        ControlsDisabled quiet(table);
        CursorKeeper keeper(table);
        for (table.first(); !table.eof(); table.next()) {
            converter.RecordToColumns(table, texts);
            // Bounded by both sizes, so a converter that leaves fewer texts than fields is not
            // indexed past its end.
            for (std::size_t f = 0; f < texts.size() && f < table.fieldCount(); ++f) {
                if (table.fields()[f].columnWidth <= 0) continue;
                appendCp1250(out, texts[f]);
                // Every written column, the last one included, is followed by a comma, matching
                // the width + 1 spacing of headerLine.
                out += ',';
            }
            out += "\r\n";
        }
    }
    return out;
}

} // namespace zelny
