/*
 * Turns the register's three tables into the text of the state file and back, and reads and writes
 * that file. stateText walks the tables in the order of kTables, writing a tag line and then one
 * formatted line per record, each converted from the register's encoding to UTF-8. readStateText
 * runs the reverse path and assigns to memory only after every line has parsed. loadState and
 * saveState wrap these two with file input and output, and saving goes through a temporary file
 * that is renamed over the target.
 */
#include "sim/StateFile.h"

#include "common/Cp1250.h"
#include "common/Errors.h"
#include "engine/CodePages.h"
#include "engine/RecordLayout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zelny::sim {

namespace {

// The tables kept in the file, in the order they are written; readStateText accepts headers for
// these tables only.
constexpr int kTables[] = {0x01, 0x11, 0x19};

// Built once on first use and shared by writing and reading, so both directions convert through
// the same code pages.
const CodePages& codePages() {
    static const CodePages pages('W');
    return pages;
}

// The header line of a table is two upper-case hex digits in brackets, e.g. 0x19 gives "[19]" and
// 0x01 gives "[01]".
std::string tableTag(int table) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "[%02X]", static_cast<unsigned>(table));
    return tag;
}

// number is the 1-based line count within the file, counting blank and comment lines too.
EZelnyFileError lineError(std::size_t number, std::string_view line, const std::string& why) {
    return EZelnyFileError("Niepoprawny wiersz " + std::to_string(number) + " pliku stanu kasy (" + why +
                           "): " + std::string(line));
}

} // namespace

std::string stateText(const RegisterMemory& memory) {
    std::string text =
        "# zelny4-sim: stan kasy, jedna tabela po nagłówku [01] grupy, [11] kody, [19] kaucje\n";
    for (int table : kTables) {
        const TableLayout& layout = *TableLayout::find(table);
        text += tableTag(table) + "\n";
        for (const auto& [number, record] : memory.records(table)) {
            const auto line = FormatRecordLine(layout.fields(), LineRecord{1, 0, record});
            // Every record was checked when it arrived, so this cannot fail
            // unless the program itself is wrong.
            if (!line)
                throw EZelnyFileError("Rekord " + std::to_string(number) + " tabeli " + tableTag(table) +
                                      " nie daje się zapisać");
            // The formatted line is turned from the register's encoding into the PC's, then from
            // CP1250 into UTF-8, the encoding the file keeps.
            text += fromCp1250(codePages().RegisterToPc(*line)) + "\n";
        }
    }
    return text;
}

void readStateText(RegisterMemory& memory, std::string_view text) {
    // Tables are collected here first, so memory stays untouched when any line throws; a table
    // whose header is missing from the text ends up empty in memory.
    std::map<int, RecordMap> tables;
    // The table of the last header line; it is null before the first header, so a record line
    // there is refused.
    const TableLayout* layout = nullptr;
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Moves past the newline; on a last line without one, start becomes size + 1 and the loop
        // ends.
        start = end + 1;
        ++number;
        // Accepts CRLF line ends as well as bare LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // A bracketed line matching none of the tags, e.g. "[1]" or "[20]", is an error rather
            // than a skipped section.
            layout = nullptr;
            for (int table : kTables)
                if (line == tableTag(table)) layout = TableLayout::find(table);
            if (!layout) throw lineError(number, line, "nieznana tabela");
            continue;
        }
        if (!layout) throw lineError(number, line, "rekord przed nagłówkiem tabeli");
        std::string registerLine;
        try {
            // A conversion error keeps its own text but gains the line number and the line.
            registerLine = codePages().PcToRegister(toCp1250(line));
        } catch (const EZelnyError& e) {
            throw lineError(number, line, e.what());
        }
        const auto record = ParseRecordLine(layout->fields(), registerLine);
        if (!record) throw lineError(number, line, "wartość nie pasuje do kolumn rekordu");
        // The key is the first item of the first group; a blank, non-numeric or zero key such as "
        // 0" is refused.
        const auto key = TableLayout::number(layout->groups().front().items.front(), record->bytes);
        if (!key || *key == 0) throw lineError(number, line, "brak numeru");
        // emplace keeps the first record on a repeated key, so the later line is the one reported
        // as a duplicate.
        if (!tables[layout->table()].emplace(static_cast<int>(*key), record->bytes).second)
            throw lineError(number, line, "powtórzony numer");
    }
    for (int table : kTables)
        memory.records(table) = std::move(tables[table]);
}

void loadState(RegisterMemory& memory, const std::string& path) {
    // Binary mode keeps CR bytes, which readStateText strips itself.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw EZelnyFileError("Nie można otworzyć pliku stanu kasy " + path + ": " + std::strerror(errno));
    std::stringstream content;
    content << file.rdbuf();
    readStateText(memory, content.str());
}

void saveState(const RegisterMemory& memory, const std::string& path) {
    // Formatting first means a record that cannot be written throws before any file is touched.
    const std::string text = stateText(memory);
    // Written beside the target so the rename replaces the old file in one step within the same
    // directory.
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    // fsync makes the bytes reach the disk before the rename exposes them under the real name.
    bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                   std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    // The errno of a failed write step, saved before fclose can change it; when the write went
    // through, the rename's errno is reported instead.
    const int error = errno;
    if (file && std::fclose(file) != 0) written = false;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(written ? errno : error);
        // A failed attempt leaves no temporary file behind, and the old state file stays as it
        // was.
        std::remove(temporary.c_str());
        throw EZelnyFileError("Nie można zapisać pliku stanu kasy " + path + ": " + reason);
    }
}

} // namespace zelny::sim
