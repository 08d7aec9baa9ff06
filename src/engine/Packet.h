// Packet framing on the register's serial line, shared by the engine's
// protocol objects, the link state machines and the virtual register.
//
// API (kept stable for the link and the virtual register):
//   Control characters: kStx kEot kEnq kAck kCr kNak.
//   checksum(bytes)            two's complement of the 8-bit sum of the bytes, so that the
//                              bytes plus the checksum sum to 0 modulo 256.
//   checksumText(bytes)        the same as two upper-case hexadecimal digits.
//   nextSequence(digit)        '0'..'9' -> the next digit, '9' -> '0'.
//   framePacket(seq, payload)  STX + seq + payload + checksum(seq + payload) + CR.
//   openingPacket(register)    EOT EOT EOT + register number as 6 decimal digits + ENQ
//                              (sent without framing; the number is taken modulo 1000000).
//   checkBlock(block, seq)     a block as the link collects it (everything after STX up to
//                              and including the closing CR): returns its payload when it is
//                              longer than 3 bytes, starts with the expected sequence digit,
//                              ends with CR and carries the right checksum; else nullopt.
//   framedBlock(seq, payload)  framePacket without the leading STX: what checkBlock accepts.
//
// Bytes are single bytes (std::string of chars); nothing here allocates beyond the result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelny::packet {

inline constexpr char kStx = 0x02;
inline constexpr char kEot = 0x04;
inline constexpr char kEnq = 0x05;
inline constexpr char kAck = 0x06;
inline constexpr char kCr = 0x0D;
inline constexpr char kNak = 0x15;

std::uint8_t checksum(std::string_view bytes);
std::string checksumText(std::string_view bytes);
char nextSequence(char digit);
std::string framePacket(char sequence, std::string_view payload);
std::string framedBlock(char sequence, std::string_view payload);
std::string openingPacket(unsigned long registerNumber);
std::optional<std::string> checkBlock(std::string_view block, char expectedSequence);

} // namespace zelny::packet
