// The parameter string: parsing, every accessor and the validation.
#include "engine/Switches.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zelny::SwitchSet switches;
    switches.ParseSwitches(text);
    // Every byte value is tried as a letter, not only the letters a parameter string should hold,
    // so the accessors see whatever the parser stored.
    for (int c = 0; c < 256; ++c) {
        const char letter = static_cast<char>(c);
        if (switches.HasSwitch(letter)) {
            (void)zelny::ReadDecimal(switches.SwitchValue(letter));
            (void)zelny::ReadHex(switches.SwitchValue(letter));
            (void)switches.CheckSwitch(letter, 1, zelny::kHexDigits);
        }
    }
    zelny::EngineOutput output;
    zelny::ErrorRecord errors(output);
    zelny::ValidateSwitches(switches, errors);
    // An empty L value falls back to 'W', so the first character is read only from a non-empty
    // value.
    output.SelectCodePage(switches.SwitchValue('L').empty() ? 'W' : switches.SwitchValue('L')[0]);
    (void)errors.GetResult(255);
    (void)zelny::ModelOf(switches);
    return 0;
}
