/*
 * Converts text between the program's internal UTF-8 and the single-byte code page 1250, and adds
 * UTF-8 helpers that upper-case, count and cut characters. Bytes below 0x80 are the same in both
 * encodings and pass straight through. Bytes 0x80..0xFF go through the kHigh table in one
 * direction and through reverseMap, which is built once from that table, in the other. decodeUtf8
 * is the shared reader for the checking, encoding and upper-casing paths. Upper-casing works on
 * code page bytes, so each UTF-8 character is mapped to a byte, upper-cased there and mapped back.
 */
#include "common/Cp1250.h"

#include "common/Errors.h"

#include <array>
#include <unordered_map>

namespace zelny {
namespace {

// Unicode code points of bytes 0x80..0xFF; 0 where the code page has none.
constexpr std::array<char32_t, 128> kHigh = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Built on the first call and kept for the whole run; index i of kHigh stands for byte 0x80+i.
// Entries of 0 are skipped, so a code point only ever maps to a byte the code page defines.
const std::unordered_map<char32_t, unsigned char>& reverseMap() {
    static const auto map = [] {
        std::unordered_map<char32_t, unsigned char> m;
        for (std::size_t i = 0; i < kHigh.size(); ++i)
            if (kHigh[i] != 0) m.emplace(kHigh[i], static_cast<unsigned char>(0x80 + i));
        return m;
    }();
    return map;
}

// Decodes one UTF-8 sequence at pos; returns false on a malformed one.
bool decodeUtf8(std::string_view s, std::size_t& pos, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int extra = 0;
    // The lead byte gives the payload bits and how many continuation bytes follow: 110xxxxx has
    // one, 1110xxxx two, 11110xxx three. Any other high byte fails.
    if (b0 < 0x80) {
        cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        extra = 3;
    } else {
        return false;
    }
    // The last continuation byte sits at pos+extra, so it must be below s.size(). A sequence cut
    // off at the end fails instead of reading past the text.
    if (pos + extra >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[pos + k]);
        if ((b & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: C3 B3 gives (0x03<<6)|0x33 = 0xF3.
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return true;
}

} // namespace

bool isUtf8(std::string_view bytes) {
    std::size_t pos = 0;
    char32_t cp = 0;
    while (pos < bytes.size())
        if (!decodeUtf8(bytes, pos, cp)) return false;
    return true;
}

// The range of cp picks one to four bytes. For example, 0xF3 is below 0x800 and becomes 0xC0|3 =
// C3, then 0x80|0x33 = B3.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendCp1250(std::string& out, std::string_view utf8) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // Runs of ASCII, the bulk of any text, go across unchanged.
        std::size_t ascii = pos;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80)
            ++ascii;
        out.append(utf8.substr(pos, ascii - pos));
        pos = ascii;
        if (pos == utf8.size()) break;
        const std::size_t start = pos;
        char32_t cp = 0;
        if (!decodeUtf8(utf8, pos, cp))
            throw EZelnyError("Tekst zawiera niepoprawne znaki (to nie jest tekst UTF-8).");
        const auto& map = reverseMap();
        const auto it = map.find(cp);
        if (it == map.end())
            throw EZelnyError("Znak \"" + std::string(utf8.substr(start, pos - start)) +
                              "\" nie może być użyty: kasa i pliki programu go nie obsługują.");
        out += static_cast<char>(it->second);
    }
}

std::string toCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendCp1250(out, utf8);
    return out;
}

void appendFromCp1250(std::string& out, std::string_view cp1250) {
    for (const char ch : cp1250) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            const char32_t cp = kHigh[b - 0x80];
            appendUtf8(out, cp == 0 ? 0xFFFD : cp);
        }
    }
}

std::string fromCp1250(std::string_view cp1250) {
    std::string out;
    // Leaves room for growth, because each high byte becomes two or three UTF-8 bytes.
    out.reserve(cp1250.size() + cp1250.size() / 4);
    appendFromCp1250(out, cp1250);
    return out;
}

// ASCII letters drop by 32 ('q' 0x71 becomes 'Q' 0x51). The listed high bytes move by a fixed
// offset or to a named byte. 0xE0..0xFE drop by 0x20 except 0xF7, and everything else, 0xFF
// included, comes back unchanged.
unsigned char cp1250Upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: case 0x9C: case 0x9D: case 0x9E: case 0x9F: return static_cast<unsigned char>(c - 0x10);
    case 0xB3: return 0xA3; // ł
    case 0xB9: return 0xA5; // ą
    case 0xBA: return 0xAA; // ş
    case 0xBE: return 0xBC; // ľ
    case 0xBF: return 0xAF; // ż
    case 0xF7: return c;    // division sign
    default: break;
    }
    if (c >= 0xE0 && c <= 0xFE) return static_cast<unsigned char>(c - 0x20);
    return c;
}

// Counts every byte that is not a continuation byte (10xxxxxx), so "zó" (three bytes) counts as
// two. Malformed input is not checked.
std::size_t utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    for (const char ch : utf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts before the (n+1)-th lead byte. For "zółw" the lead bytes sit at 0, 1, 3 and 5, so n = 2
// returns the first three bytes, "zó". n = 0 gives empty text, and n at or past the length gives
// the whole text.
std::string utf8Left(std::string_view utf8, std::size_t n) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (count == n) return std::string(utf8.substr(0, i));
            ++count;
        }
    }
    return std::string(utf8);
}

std::string upperCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        char32_t cp = 0;
        // Bytes that do not decode are copied one at a time, so upper-casing never throws.
        if (!decodeUtf8(utf8, pos, cp)) {
            out += utf8[start];
            pos = start + 1;
            continue;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp1250Upper(static_cast<unsigned char>(cp)));
            continue;
        }
        const auto& map = reverseMap();
        const auto it = map.find(cp);
        if (it == map.end()) {
            out.append(utf8.substr(start, pos - start));
        } else {
            // The character's byte is upper-cased and turned back into a code point through kHigh.
            // Characters outside the page were appended unchanged just above.
            appendUtf8(out, kHigh[cp1250Upper(it->second) - 0x80]);
        }
    }
    return out;
}

} // namespace zelny
