/*
 * Builds and checks the frames of the register line: sequence digit, payload, a two-hex-digit
 * checksum over both, and CR, with STX in front when sent.
 */
#include "engine/Packet.h"

namespace zelny::packet {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

std::uint8_t checksum(std::string_view bytes) {
    std::uint8_t sum = 0;
    for (char c : bytes)
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    // Example: bytes summing to 0x1F3 leave 0xF3 in sum, and 0x100 - 0xF3 = 0x0D; a sum of 0 gives
    // 0x100, which the cast turns to 0.
    return static_cast<std::uint8_t>(0x100 - sum);
}

std::string checksumText(std::string_view bytes) {
    const std::uint8_t value = checksum(bytes);
    return {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
}

char nextSequence(char digit) {
    // Anything other than '0'..'8', including '9', restarts at '0'.
    if (digit < '0' || digit >= '9') return '0';
    return static_cast<char>(digit + 1);
}

std::string framedBlock(char sequence, std::string_view payload) {
    std::string block;
    block.reserve(payload.size() + 4);
    block += sequence;
    block += payload;
    block += checksumText(block);
    block += kCr;
    return block;
}

std::string framePacket(char sequence, std::string_view payload) {
    return kStx + framedBlock(sequence, payload);
}

std::string openingPacket(unsigned long registerNumber) {
    // Example: 1234567 becomes "234567"; 42 becomes "000042", between three EOTs and an ENQ.
    std::string number = std::to_string(registerNumber % 1000000);
    return std::string(3, kEot) + std::string(6 - number.size(), '0') + number + kEnq;
}

std::optional<std::string> checkBlock(std::string_view block, char expectedSequence) {
    // The last three bytes are the checksum digits and CR; the checksum covers sequence digit and
    // payload, and the sequence digit is dropped from the result.
    if (block.size() <= 3 || block.front() != expectedSequence || block.back() != kCr) return std::nullopt;
    const std::string_view body = block.substr(0, block.size() - 3);
    if (block.substr(block.size() - 3, 2) != checksumText(body)) return std::nullopt;
    return std::string(body.substr(1));
}

} // namespace zelny::packet
