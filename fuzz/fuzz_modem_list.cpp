// The modem list file as a user may have left it: either a clear refusal, or
// a list of usable modems that is written and read back unchanged.
#include "common/Errors.h"
#include "telephony/ModemList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zelny;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ModemList list;
    try {
        list = ModemList::parse(text, "Modemy.ini");
    } catch (const EZelnyError&) {
        return 0;
    }
    for (const ModemSettings& m : list.modems())
        if (m.id == 0 || !modemSettingsProblem(m).empty()) std::abort();
    // Each modem's properties survive their block.
    for (const ModemSettings& m : list.modems()) {
        ModemSettings copy;
        copy.id = m.id;
        copy.name = m.name;
        applyDevConfig(copy, encodeDevConfig(m));
        if (!(copy == m)) std::abort();
    }
    return 0;
}
