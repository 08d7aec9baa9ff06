// Payloads of the table transfer: the block header and the data packet, in
// both directions. All numbers are upper-case hexadecimal with leading zeros.
//
//   header (56 characters): "/HDR1/" table(2) "00" n(4) "00" "0000" block(2)
//                           count(2) then the byte sizes of groups A to P (2 each)
//   data: first record number(4) record count(2) end-of-block flag(2: "00"/"01")
//         then every record's bytes, 2 hexadecimal digits per byte
#pragma once

#include "engine/RecordLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelny {

inline constexpr std::size_t kHeaderLength = 56;
inline constexpr int kPacketRecordBytes = 48; // record bytes one data packet may carry

struct BlockHeader {
    std::uint8_t table = 0;
    std::uint8_t reserved = 0; // characters 9-10, "00" in every header the PC sends
    std::uint16_t n = 5;
    std::uint8_t block = 1;
    std::uint8_t count = 1;
    std::array<std::uint8_t, kHeaderGroups> sizes{};
};

std::string BuildBlockHeader(const BlockHeader& header);
// Parses a header; nullopt unless it is 56 characters, starts with "/HDR1/",
// is hexadecimal after that and exactly one of table and reserved is nonzero.
std::optional<BlockHeader> ParseBlockHeader(std::string_view payload);

// The group sizes of A to P of a matched field list, as a header carries them.
std::array<std::uint8_t, kHeaderGroups> HeaderSizes(const FieldList& list);

struct DataPacket {
    std::uint16_t firstNumber = 0; // 0 when records are not numbered
    bool endOfBlock = false;
    std::vector<std::string> records; // each recordSize bytes
};

std::string BuildDataPayload(const DataPacket& packet);
// nullopt unless the payload is well formed for records of recordSize bytes.
std::optional<DataPacket> ParseDataPayload(std::string_view payload, int recordSize);

// The field request of a read: one bit per group B to P that the list holds
// (B the highest bit), and the same positions for the letters of /Z.
std::uint16_t FieldMask(const FieldList& list);
// nullopt when a letter has no position (A, Q to Z, lower case) or /Z is empty.
std::optional<std::uint16_t> LetterMask(std::string_view letters);

std::string HexText(std::uint32_t value, int digits);
// Upper-case hexadecimal digits only, at least one; nothing else is read as a number.
std::optional<std::uint32_t> ParseHexDigits(std::string_view text);

} // namespace zelny
