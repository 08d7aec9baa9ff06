/*
 * Encodes and decodes block transfer payloads as uppercase hexadecimal text: a header starting
 * with the "/HDR1/" mark, and data packets of fixed-size records. Every number is written as a
 * fixed count of hex digits, and parsing accepts only digits and uppercase letters. Field and
 * letter masks give each group order a bit counted from the top of a 16-bit value.
 */
#include "engine/Blocks.h"

namespace zelny {

namespace {

constexpr std::string_view kHeaderMark = "/HDR1/";

std::uint16_t bitOf(int order) {
    // Order 1 gives 0x8000 and order 16 gives 0x0001.
    return static_cast<std::uint16_t>(1u << (16 - order));
}

} // namespace

std::optional<std::uint32_t> ParseHexDigits(std::string_view text) {
    // Empty text is refused rather than read as 0.
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // "1A" gives 1 then 0x10 | 10, that is 26.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::string HexText(std::uint32_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    // Digits fill from the right, and high digits beyond the width are dropped: HexText(0x1A3, 2)
    // gives "A3".
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = kHex[value & 0x0F];
    return text;
}

std::string BuildBlockHeader(const BlockHeader& h) {
    std::string text(kHeaderMark);
    // The fixed "00" and "0000" fill characters 15..20, which the parser skips.
    text += HexText(h.table, 2) + HexText(h.reserved, 2) + HexText(h.n, 4) + "00" + "0000" +
            HexText(h.block, 2) + HexText(h.count, 2);
    for (std::uint8_t size : h.sizes)
        text += HexText(size, 2);
    return text;
}

std::optional<BlockHeader> ParseBlockHeader(std::string_view payload) {
    // Everything after the mark must be hex digits, so each field parse below cannot fail.
    if (payload.size() != kHeaderLength || payload.substr(0, kHeaderMark.size()) != kHeaderMark ||
        !ParseHexDigits(payload.substr(kHeaderMark.size())))
        return std::nullopt;
    auto field = [payload](std::size_t from, std::size_t length) {
        // from is a 1-based character position in the payload.
        return *ParseHexDigits(payload.substr(from - 1, length));
    };
    BlockHeader h;
    h.table = static_cast<std::uint8_t>(field(7, 2));
    h.reserved = static_cast<std::uint8_t>(field(9, 2));
    // Exactly one of table and reserved must be nonzero; both zero or both set are refused.
    if ((h.table != 0) == (h.reserved != 0)) return std::nullopt;
    h.n = static_cast<std::uint16_t>(field(11, 4));
    h.block = static_cast<std::uint8_t>(field(21, 2));
    h.count = static_cast<std::uint8_t>(field(23, 2));
    for (int g = 0; g < kHeaderGroups; ++g)
        h.sizes[g] = static_cast<std::uint8_t>(field(25 + 2 * g, 2));
    return h;
}

std::array<std::uint8_t, kHeaderGroups> HeaderSizes(const FieldList& list) {
    std::array<std::uint8_t, kHeaderGroups> sizes{};
    for (int g = 0; g < kHeaderGroups; ++g)
        sizes[g] = static_cast<std::uint8_t>(list.groupSizes[g]);
    return sizes;
}

std::string BuildDataPayload(const DataPacket& packet) {
    // The layout is four digits of first number, two of record count, then "01" for end of block
    // or "00"; each record byte follows as two digits.
    std::string text = HexText(packet.firstNumber, 4) + HexText(packet.records.size(), 2) +
                       (packet.endOfBlock ? "01" : "00");
    for (const std::string& record : packet.records)
        for (char c : record)
            text += HexText(static_cast<unsigned char>(c), 2);
    return text;
}

std::optional<DataPacket> ParseDataPayload(std::string_view payload, int recordSize) {
    if (payload.size() < 8 || recordSize <= 0) return std::nullopt;
    const auto first = ParseHexDigits(payload.substr(0, 4));
    const auto count = ParseHexDigits(payload.substr(4, 2));
    const std::string_view flag = payload.substr(6, 2);
    if (!first || !count || (flag != "00" && flag != "01")) return std::nullopt;
    // With count 2 and recordSize 3 the payload must be exactly 8 + 2 * 2 * 3 = 20 characters.
    if (payload.size() != 8 + 2 * static_cast<std::size_t>(*count) * static_cast<std::size_t>(recordSize))
        return std::nullopt;
    DataPacket packet;
    packet.firstNumber = static_cast<std::uint16_t>(*first);
    packet.endOfBlock = flag == "01";
    std::size_t pos = 8;
    for (std::uint32_t r = 0; r < *count; ++r) {
        std::string record;
        for (int b = 0; b < recordSize; ++b, pos += 2) {
            const auto byte = ParseHexDigits(payload.substr(pos, 2));
            if (!byte) return std::nullopt;
            record += static_cast<char>(*byte);
        }
        packet.records.push_back(std::move(record));
    }
    return packet;
}

std::uint16_t FieldMask(const FieldList& list) {
    std::uint16_t mask = 0;
    // Starts at order 1, so group 0 never sets a bit.
    for (int order = 1; order < kHeaderGroups; ++order)
        if (list.groupSizes[order] != 0) mask |= bitOf(order);
    return mask;
}

std::optional<std::uint16_t> LetterMask(std::string_view letters) {
    if (letters.empty()) return std::nullopt;
    std::uint16_t mask = 0;
    for (char letter : letters) {
        const int order = LetterOrder(letter);
        // A letter whose order falls outside 1..kHeaderGroups-1 invalidates the whole text; a
        // repeated letter just sets the same bit again.
        if (order < 1 || order >= kHeaderGroups) return std::nullopt;
        mask |= bitOf(order);
    }
    return mask;
}

} // namespace zelny
