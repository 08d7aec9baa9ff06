/*
 * Parses the engine's parameter string into a SwitchSet, reads decimal and hexadecimal switch
 * values, validates the general switches and picks the register model. ParseSwitches walks the
 * text slash by slash and hands each letter and value to store, which appends them to one buffer
 * and points the letter's index slot at them; HasSwitch, SwitchValue and CheckSwitch read through
 * that index. ValidateSwitches must run before ModelOf and before /L, /E or /B are read, since it
 * fills those in when absent.
 */
#include "engine/Switches.h"

#include <algorithm>

namespace zelny {

namespace {

// Capping the text and the defaults at 255 bytes keeps every value's length within the single
// length byte that store writes.
constexpr std::size_t kMaxText = 255;

// True when nothing but "/" lies between pos and the comment or the end.
bool onlySlashesFollow(std::string_view text, std::size_t pos) {
    for (; pos < text.size(); ++pos) {
        if (text[pos] == ';') return true;
        if (text[pos] != '/') return false;
    }
    return true;
}

void trimTrailingBlanks(std::string& value) {
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
}

std::optional<std::uint32_t> readNumber(std::string_view text, unsigned base) {
    auto digit = [base](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    auto mayEndNumber = [base](char c) {
        return (c >= '0' && c <= '9') || (base == 16 && c >= 'A' && c <= 'Z');
    };
    // Trailing characters that cannot end a number go first, so "19200 baud" reads as 19200; in
    // hex an uppercase letter up to Z stays and makes any letter past F fail the digit test.
    while (!text.empty() && !mayEndNumber(text.back()))
        text.remove_suffix(1);
    std::uint64_t value = 0;
    for (char c : text) {
        const int d = digit(c);
        if (d < 0) return std::nullopt;
        value = value * base + static_cast<unsigned>(d);
        // Checked after every digit in 64 bits, so the read stops before the value can wrap.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

void SwitchSet::ParseSwitches(std::string_view text) {
    text = text.substr(0, kMaxText);
    buffer_.clear();
    index_.fill(0);
    std::size_t i = 0;
    // Requiring i + 1 < size guarantees a letter after each slash handled; a slash as the last
    // character ends the scan.
    while (i + 1 < text.size()) {
        if (text[i] == ';') break;
        if (text[i] != '/') {
            ++i;
            continue;
        }
        if (onlySlashesFollow(text, i)) break;
        const char letter = text[i + 1];
        std::size_t j = i + 2;
        std::string value;
        // Without a closing quote the value runs to the end of the text; text after the closing
        // quote up to the next slash is appended, so /F"a b"c gives "a bc".
        if (j < text.size() && text[j] == '"') {
            const std::size_t close = text.find('"', j + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            value.assign(text.substr(j + 1, end - j - 1));
            j = close == std::string_view::npos ? text.size() : close + 1;
        }
        std::string rest;
        while (j < text.size() && text[j] != '/' && text[j] != ';')
            rest += text[j++];
        trimTrailingBlanks(rest);
        value += rest;
        store(letter, value);
        i = j;
    }
}

void SwitchSet::store(char letter, std::string_view value) {
    // A repeated letter is appended again and its index moved to the new copy, leaving the older
    // bytes unused; storing position + 1 keeps 0 free to mean absent.
    index_[static_cast<unsigned char>(letter)] = static_cast<std::uint16_t>(buffer_.size() + 1);
    buffer_ += static_cast<char>(value.size());
    buffer_ += value;
}

bool SwitchSet::HasSwitch(char letter) const {
    return index_[static_cast<unsigned char>(letter)] != 0;
}

std::string SwitchSet::SwitchValue(char letter) const {
    const std::size_t pos = index_[static_cast<unsigned char>(letter)];
    if (pos == 0) return {};
    const auto length = static_cast<unsigned char>(buffer_[pos - 1]);
    return buffer_.substr(pos, length);
}

void SwitchSet::SetDefault(char letter, std::string_view value) {
    if (!HasSwitch(letter)) store(letter, value.substr(0, kMaxText));
}

bool SwitchSet::CheckSwitch(char letter, std::size_t length, std::string_view allowed) const {
    if (!HasSwitch(letter)) return false;
    const std::string value = SwitchValue(letter);
    // An empty value passes the character test, so with length 0 a present but empty switch is
    // accepted and ReadDecimal reads it as 0.
    if (length != 0 && value.size() != length) return false;
    return std::all_of(value.begin(), value.end(),
                       [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

std::optional<std::uint32_t> ReadDecimal(std::string_view text) {
    return readNumber(text, 10);
}
std::optional<std::uint32_t> ReadHex(std::string_view text) {
    return readNumber(text, 16);
}

bool ValidateSwitches(SwitchSet& s, ErrorRecord& errors) {
    using namespace engine_error;
    auto fail = [&errors](std::uint16_t code) {
        errors.SetError(code, false);
        return false;
    };
    s.SetDefault('L', "W");
    s.SetDefault('E', "1");
    if (!s.CheckSwitch('E', 0, kDecimalDigits)) return fail(kBadE);
    s.SetDefault('B', "19200");
    if (!s.CheckSwitch('B', 0, kDecimalDigits) || !ReadDecimal(s.SwitchValue('B'))) return fail(kBadB);
    if (!s.HasSwitch('P')) return fail(kMissingP);
    // /I turns /P from a decimal port into a hexadecimal port address: /I5 /P3F8 passes, while
    // /P3F8 alone fails with kBadPort.
    if (s.HasSwitch('I')) {
        if (!s.CheckSwitch('I', 0, kDecimalDigits) || !ReadDecimal(s.SwitchValue('I'))) return fail(kBadI);
        if (!s.CheckSwitch('P', 0, kHexDigits) || !ReadHex(s.SwitchValue('P'))) return fail(kBadPortAddress);
    } else if (!s.CheckSwitch('P', 0, kDecimalDigits) || !ReadDecimal(s.SwitchValue('P'))) {
        return fail(kBadPort);
    }
    if (s.HasSwitch('X')) {
        if (!s.CheckSwitch('X', 1, "DJU")) return fail(kBadX);
        if (s.HasSwitch('R') && !s.CheckSwitch('R', 0, ",-0123456789ABCDEF")) return fail(kBadR);
        if (s.HasSwitch('N') && (!s.CheckSwitch('N', 0, kDecimalDigits) || !ReadDecimal(s.SwitchValue('N'))))
            return fail(kBadN);
    } else if (!s.HasSwitch('D') && !s.HasSwitch('H')) {
        return fail(kMissingX);
    }
    if (s.HasSwitch('V')) {
        const std::string v = s.SwitchValue('V');
        if (v != "235" && v != "237" && v != "275" && v != "277") return fail(kBadV);
    }
    // /E already passed its digit check, so only its range remains: 0 to 999999.
    const auto registerNumber = ReadDecimal(s.SwitchValue('E'));
    if (!registerNumber || *registerNumber >= 1000000) return fail(kBadRegisterNumber);
    return true;
}

RegisterModel ModelOf(const SwitchSet& s) {
    const std::string v = s.SwitchValue('V');
    if (v == "237") return {"ER-A237P", 1000, 300};
    if (v == "277") return {"ER-A277P", 1000, 300};
    // /7 picks the 275 only when /V is absent or empty.
    if (v == "275" || (v.empty() && s.HasSwitch('7'))) return {"ER-A275P", 850, 300};
    return {"ER-A235P", 850, 300};
}

} // namespace zelny
