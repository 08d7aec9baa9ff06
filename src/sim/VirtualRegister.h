// A virtual register inside the program: the register's loop on a thread of
// its own, on a pseudo-terminal whose slave the program opens as its port.
// Ends (thread stopped, pseudo-terminal closed, tables saved) with the
// object, so nothing outlives the program.
#pragma once

#include "sim/PtyLine.h"
#include "sim/RegisterMemory.h"
#include "sim/SimOptions.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace zelny::sim {

class VirtualRegister {
public:
    // Loads options.stateFile; when there is none yet, the register starts
    // with the demo goods and sales counters and saves them there. Raises
    // EZelnyError when the state cannot be read or no pseudo-terminal opens.
    explicit VirtualRegister(SimOptions options);
    ~VirtualRegister();
    VirtualRegister(const VirtualRegister&) = delete;
    VirtualRegister& operator=(const VirtualRegister&) = delete;

    // The port name the program opens.
    const std::string& portName() const { return line_->slavePath(); }
    const SimOptions& options() const { return options_; }

private:
    SimOptions options_;
    std::unique_ptr<RegisterMemory> memory_;
    std::unique_ptr<PtyLine> line_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace zelny::sim
