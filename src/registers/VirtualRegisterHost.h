// The built-in virtual register behind the port name "wirtualna" (stored as
// kVirtualPortMarker): started on first use with the model the transmission
// needs, its tables kept in the user's data folder, ended with the host.
#pragma once

#include "data/ModelProfile.h"

#include <memory>
#include <mutex>
#include <string>

namespace zelny {

namespace sim {
class VirtualRegister;
}

// "<data folder>/kasa-wirtualna.txt".
std::string virtualRegisterStateFile();

class VirtualRegisterHost {
public:
    explicit VirtualRegisterHost(std::string stateFile = virtualRegisterStateFile());
    ~VirtualRegisterHost();
    VirtualRegisterHost(const VirtualRegisterHost&) = delete;
    VirtualRegisterHost& operator=(const VirtualRegisterHost&) = delete;

    // The name the engine opens for portName. For the virtual register: its
    // pseudo-terminal, the register started now when it is not running, or
    // started anew when it plays another model or number (its tables stay in
    // the state file). Any other name is returned as it is. Raises
    // EZelnyError when the register cannot start.
    std::string portFor(const std::string& portName, const ModelConfig& model, unsigned long registerNumber = 1);

    bool running() const;
    // Ends the register now (its tables are saved as they change).
    void stop();

private:
    std::string stateFile_;
    mutable std::mutex mutex_;
    std::unique_ptr<sim::VirtualRegister> register_;
};

} // namespace zelny
