// A scripted PC for the virtual register's tests: frames packets with the
// engine's packet code and reads the register's blocks back.
#pragma once

#include "engine/Packet.h"
#include "sim/RegisterMemory.h"

#include <string>
#include <string_view>

namespace zelny::sim::testing {

// A number as packed decimal of the given byte size: two digits a byte,
// the first in the high half.
inline std::string packDecimal(long long number, int bytes) {
    std::string packed(static_cast<std::size_t>(bytes), '\0');
    for (int i = bytes - 1; i >= 0; --i, number /= 100)
        packed[static_cast<std::size_t>(i)] = static_cast<char>((number % 100 / 10) << 4 | number % 10);
    return packed;
}

inline std::string hexText(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        text += kDigits[static_cast<unsigned char>(c) >> 4];
        text += kDigits[c & 0x0F];
    }
    return text;
}

inline std::string fromHex(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
    return bytes;
}

// A group record with the groups A, B, D and E (24 bytes).
inline std::string groupRecord(int number, int vatMask, int limit, int flags, long long priceCents,
                               std::string name) {
    name.resize(16, ' ');
    return packDecimal(number, 1) + static_cast<char>(vatMask) + packDecimal(limit, 1) +
           static_cast<char>(flags) + packDecimal(priceCents, 4) + name;
}

// A code record with the groups A, B, D and E (24 bytes).
inline std::string codeRecord(int number, int group, int flags, long long priceCents, std::string name) {
    name.resize(16, ' ');
    return packDecimal(number, 2) + packDecimal(group, 1) + static_cast<char>(flags) +
           packDecimal(priceCents, 4) + name;
}

// Block header for the given table and group sizes A..P.
inline std::string header(int table, std::string_view sizes) {
    std::string text = "/HDR1/" + hexText(std::string(1, static_cast<char>(table))) + "00" + "0005" + "00" +
                       "0000" + "01" + "01";
    for (char size : sizes)
        text += hexText(std::string(1, size));
    text.resize(56, '0');
    return text;
}

inline std::string dataPacket(std::string_view records, int count, bool last, int first = 0) {
    return hexText(std::string{static_cast<char>(first >> 8), static_cast<char>(first)}) +
           hexText(std::string(1, static_cast<char>(count))) + (last ? "01" : "00") + hexText(records);
}

} // namespace zelny::sim::testing
