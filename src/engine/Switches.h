// The engine's parameter string: "/X value" switches, one value per switch
// character (case-sensitive), the later occurrence of a switch replacing an
// earlier one.
//
// Parsing: at most 255 bytes are taken; everything from the first ";" on is a
// comment; "/" at the end is dropped; a value runs from after its letter up to
// the next "/" with trailing blanks removed and leading blanks kept. A value
// that begins with a double quote (/F"/tmp/a;b.txt") runs to the closing
// quote, so "/" and ";" inside it belong to the value; the quotes do not.
#pragma once

#include "engine/EngineErrors.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelny {

class SwitchSet {
public:
    void ParseSwitches(std::string_view text);
    bool HasSwitch(char letter) const;
    std::string SwitchValue(char letter) const; // empty when absent
    void SetDefault(char letter, std::string_view value);
    // False when absent; a nonzero length must match exactly; every character
    // must be one of allowed.
    bool CheckSwitch(char letter, std::size_t length, std::string_view allowed) const;
    // True when the string held at least one switch.
    bool Any() const { return !buffer_.empty(); }

private:
    void store(char letter, std::string_view value);

    // Values as a length byte followed by the characters, in order of
    // appearance; the index holds the position of a letter's length byte + 1.
    std::string buffer_;
    std::array<std::uint16_t, 256> index_{};
};

// Numbers in switch values. Trailing characters that cannot be digits are
// ignored; an empty value reads as 0; a value with any other character, or
// one above 0xFFFFFFFF, is not a number.
std::optional<std::uint32_t> ReadDecimal(std::string_view text);
std::optional<std::uint32_t> ReadHex(std::string_view text); // digits and "A"-"F"

inline constexpr std::string_view kDecimalDigits = "0123456789";
inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Register model settings chosen by /V (or /7).
struct RegisterModel {
    const char* name;
    int closingDelayMs;
    int wakeUpDelayMs;
};

// Applies the defaults (/L, /E, /B) and checks the general switches in the
// engine's fixed order, stopping at the first failure, which is recorded.
// Nothing is opened or sent.
bool ValidateSwitches(SwitchSet& switches, ErrorRecord& errors);

// The model of /V; valid after ValidateSwitches succeeded.
RegisterModel ModelOf(const SwitchSet& switches);

} // namespace zelny
