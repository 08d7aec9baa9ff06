#pragma once
// The .ZTX document file: sections of fixed-column text, one per editor
// table, in code page 1250 with CR LF line ends.
#include "data/TDM.h"
#include "common/Format.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelny {

// Section set bits and names; the section index is the bit's position.
enum SectionBits : int { SectionGroups = 1, SectionCodes = 2, SectionDeposits = 4 };
extern const std::array<const char*, 3> sectionNames; // "Grupy", "Kody", "Kaucje"

// Turns a table's current record into column texts and back. Both work on
// one text per field of the table, in field order (UTF-8).
struct SectionConverter {
    // Fills the texts, which are kept from one record to the next so that
    // their room is reused.
    std::function<void(const Table&, std::vector<std::string>&)> RecordToColumns;
    // Stores the texts through the fields' text conversions; raises
    // EDataError on a value the fields refuse.
    std::function<void(Table&, const std::vector<std::string>&)> ColumnsToRecord;
};

// The converters of groups (0), codes (1) and deposits (2); numbers are
// written with the given decimal separator.
SectionConverter standardConverter(int index, const NumberFormat& numbers);

// "Plik \"%s\" jest uszkodzony." filled with the file name.
std::string corruptFileMessage(const std::string& fileName);
// "Niepoprawne dane w pliku wejściowym: \r%s\rWczytywanie zostało przerwane"
// with the whole line, a NUL in it shown as kNulMark.
std::string invalidDataMessage(const std::string& line);
inline constexpr std::string_view kNulMark = "\u2400"; // "␀"

class DocumentFile {
public:
    // The standard converters are registered; an editor may replace them.
    DocumentFile(TDM& dm, const NumberFormat& numbers);

    void registerConverter(int index, SectionConverter converter);
    const NumberFormat& numberFormat() const { return numbers_; }

    // The set of known sections present in the file; deposits only while
    // the model has a deposit table. A damaged section line or a section
    // present twice raises the damaged-file error.
    int ScanSections(const std::string& fileName);
    // Every known section present, whatever the model offers.
    int presentSections(const std::string& fileName) const;
    // Reads the chosen sections into the editor tables. A damaged section
    // line or a repeated section stops it before anything is loaded; after a
    // bad column list or value the sections read before stay loaded. Loading
    // is cleared on every path.
    void LoadDocument(const std::string& fileName, int sectionSet, bool deleteFirst);
    // Writes the chosen sections; the previous file survives any failure.
    void SaveDocument(const std::string& fileName, int sectionSet);

    // The same on file content (code page 1250) held in memory; the file
    // name serves the messages.
    int scanContent(std::string_view content, const std::string& fileName, bool offeredOnly = true) const;
    void loadContent(std::string_view content, const std::string& fileName, int sectionSet, bool deleteFirst);
    std::string saveContent(int sectionSet);

    // "[Grupy] Numer=1,2;Nazwa=4,16;..." (UTF-8, without line end).
    static std::string headerLine(int index, const Table& table);

private:
    // Reads one section's records; returns the index of the line that ended
    // it (a "[" line) or lines.size().
    std::size_t ReadSection(int index, std::string_view columnList, bool deleteFirst,
                            const std::vector<std::string_view>& lines, std::size_t next,
                            const std::string& fileName);

    TDM& dm_;
    NumberFormat numbers_;
    std::array<SectionConverter, 3> converters_;
};

} // namespace zelny
