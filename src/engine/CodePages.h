// The engine's character sets. The PC side (the display and the exchange
// files) uses the code page chosen by the first character of /L, the register
// uses its own set, and the engine keeps its own texts in code page 852. Each
// map is the identity except for the 18 Polish letters and one further
// character.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelny {

class CodePages {
public:
    using Map = std::array<std::uint8_t, 256>;

    // letter: the first character of /L, upper or lower case; an unknown
    // letter selects code page 852 itself.
    explicit CodePages(char letter = 'W');

    std::string PcToRegister(std::string_view text) const { return apply(pcToRegister_, text); }
    std::string RegisterToPc(std::string_view text) const { return apply(registerToPc_, text); }
    std::string PcToEngine(std::string_view text) const { return apply(pcToEngine_, text); }
    std::string EngineToPc(std::string_view text) const { return apply(engineToPc_, text); }
    std::string RegisterToEngine(std::string_view text) const { return apply(registerToEngine_, text); }

    static std::string apply(const Map& map, std::string_view text);

private:
    Map pcToRegister_{}, registerToPc_{}, pcToEngine_{}, engineToPc_{}, registerToEngine_{};
};

// A UTF-8 literal of the engine (ASCII and the 18 Polish letters) in code
// page 852, the form in which the engine keeps its texts; any other character
// becomes "?".
std::string engineText(std::string_view utf8);

} // namespace zelny
