// Register record layouts: the record description of each table, the field
// list of /A matched against it, and every item type's conversion between the
// text of an exchange-file line and the bytes the register keeps.
//
// Shared by the engine's transfer sessions and by the virtual register, which
// decodes what the engine sends and encodes what it serves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelny {

// Letter order: "A" = 0 … "Z" = 25, "a" = 26 … "v" = 47; -1 for anything else.
int LetterOrder(char letter);
inline constexpr int kGroupCount = 48;
inline constexpr int kHeaderGroups = 16; // A to P travel in headers and masks

// The description of a register table (/T), empty for an unknown table.
std::string_view RecordDescription(std::uint32_t table);

struct FieldItem {
    char letter;
    char type;  // H B A U S P R V X 2 3 4 E D
    int width;  // characters on an exchange-file line
    int bytes;  // bytes in the register's record
    int digits; // D: decimal digits (the text width); else unused
};

struct FieldList {
    std::vector<FieldItem> items; // in letter order, each repeat listed
    std::array<int, kGroupCount> groupSizes{};
    int recordSize = 0;    // sum of the group sizes of A to P
    int blockWidth = 0;    // digits of the block number on a line (0 to 3)
    bool numbered = false; // no group A: lines carry a record number instead
};

// Matches a field list (/A) against a description; nullopt when they do not
// match.
std::optional<FieldList> MatchFieldList(std::string_view fieldList, std::string_view description);

// One item, text (exactly item.width characters) to bytes and back. Text is
// in the register's character set. nullopt: the value does not fit its item.
std::optional<std::string> EncodeItem(const FieldItem& item, std::string_view text);
std::optional<std::string> DecodeItem(const FieldItem& item, std::string_view bytes);

// A record as it travels: block number, record number (when numbered) and
// its bytes.
struct LineRecord {
    std::uint32_t block = 1;
    std::uint32_t number = 0;
    std::string bytes;
};

// Reads a line: the block number (blockWidth digits) and a separator, the
// record number (5 digits) and a separator when numbered, then every item
// followed by one separator (not checked). nullopt: the line does not fit.
std::optional<LineRecord> ParseRecordLine(const FieldList& list, std::string_view line);
// Only the block number of a line (1 without block numbers); nullopt when
// it is not a number.
std::optional<std::uint32_t> LineBlockNumber(const FieldList& list, std::string_view line);
// Only the record number of a numbered line; nullopt when it is not a number.
std::optional<std::uint32_t> LineRecordNumber(const FieldList& list, std::string_view line);
// Writes a line (register's character set) from a record's bytes; nullopt
// when a value cannot be decoded.
std::optional<std::string> FormatRecordLine(const FieldList& list, const LineRecord& record);

} // namespace zelny
