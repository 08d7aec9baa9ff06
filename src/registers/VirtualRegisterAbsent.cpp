// The built-in virtual register of a build without pseudo-terminals (the
// Windows build): every other port name passes through, the virtual one is
// refused with a message rather than opened as a device of that name.
#include "app/TransmissionSettings.h"
#include "common/Errors.h"
#include "common/UserFolders.h"
#include "registers/VirtualRegisterHost.h"

namespace zelny {

// No register ever runs here; the type only completes the host's member.
class sim::VirtualRegister {};

std::string virtualRegisterStateFile() {
    return (programDataFolder() / "kasa-wirtualna.txt").string();
}

VirtualRegisterHost::VirtualRegisterHost(std::string stateFile) : stateFile_(std::move(stateFile)) {}

VirtualRegisterHost::~VirtualRegisterHost() = default;

std::string VirtualRegisterHost::portFor(const std::string& portName, const ModelConfig&, unsigned long) {
    if (!isVirtualPortName(portName)) return portName;
    throw EZelnyError("Kasa wirtualna jest niedostępna w tej wersji dla Windows.");
}

bool VirtualRegisterHost::running() const {
    return false;
}

void VirtualRegisterHost::stop() {}

} // namespace zelny
