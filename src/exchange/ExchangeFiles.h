#pragma once
// Exchange files: the fixed-column text files through which the program and
// the communication engine hand tables to each other.
#include "data/ModelProfile.h"
#include "data/TDM.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelny {

struct ExchangeFileNames {
    std::string tempPrefix; // "<temp>/zelny4-000004D2-", empty when unusable
    std::string groups;     // tempPrefix + "grupy.txt"
    std::string codes;      // tempPrefix + "kody.txt"
    std::string deposits;   // tempPrefix + "kaucje.txt"

    std::vector<std::string> all() const { return {groups, codes, deposits}; }
};

// Names in the given temporary folder for the given process. An empty
// folder, or one longer than 130 characters with its final separator,
// gives the bare names (relative to the current folder).
ExchangeFileNames makeExchangeFileNames(const std::string& tempFolder, std::uint32_t processId);
// Names in the system's temporary folder for this process.
ExchangeFileNames systemExchangeFileNames();

// Builds the line (UTF-8, without line end) for the table's current record.
using RecordFormatter = std::function<std::string(const Table&)>;
// Fills the table's new record from one line as read (code page 1250).
using RecordParser = std::function<void(Table&, std::string_view line)>;

// Writes one line per record, or per selected record still present, in
// order; the table's position is restored and its display not updated
// meanwhile. The file is replaced as a whole.
void WriteExchangeFile(const std::string& path, Table& table, const std::vector<Bookmark>* selection,
                       const RecordFormatter& formatter);
// Appends one record per line, empty lines included, with Loading raised.
// A refused line raises EZelnyFileError with the invalid-data message and
// the whole line; records stored before it stay.
void ReadExchangeFile(const std::string& path, TDM& dm, Table& table, const RecordParser& parser);
void readExchangeContent(std::string_view content, TDM& dm, Table& table, const RecordParser& parser);
// Deletes the files; missing ones and failures are ignored.
void DeleteExchangeFiles(const std::vector<std::string>& paths);

// Lines of MDGrupy, MDKody and MDKaucje records (field groups A B D E, A B,
// A D), "." always in the decimal-point columns.
std::string FormatGroupRecord(const Table& groups);
std::string FormatCodeRecord(const Table& codes);
std::string FormatCodeDeleteRecord(const Table& codes);
std::string FormatDepositRecord(const Table& deposits);

// Fill the new record of MDGrupyWKasie, MDKodyWKasie, MDKaucjeWKasie.
void ParseGroupRecord(Table& groups, std::string_view line, const ModelProfile& profile);
void ParseCodeRecord(Table& codes, std::string_view line);
void ParseDepositRecord(Table& deposits, std::string_view line);

} // namespace zelny
