// One transmission as the editors ask for it: their parameter string behind
// the fixed prefix of the application, run by the engine on the calling
// thread with the configured port and speed.
#pragma once

#include "engine/EngineRun.h"

#include <string>
#include <string_view>

namespace zelny {

// The transmission settings: port name ("COM1", a device path, ...), rate
// and the number of the register on the line.
struct TransmissionSettings {
    std::string portName = "COM1";
    int baud = 9600;
    unsigned long registerNumber = 1;
};

// "/LW /3 /P1 /B<baud> " + parameters: display code page 1250, port 1
// (the name decides), the configured speed; "/E<number>" before the
// parameters for a register other than number 1.
std::string RunParameters(int baud, std::string_view parameters, unsigned long registerNumber = 1);

class TransmissionRunner {
public:
    TransmissionRunner(TransmissionSettings settings, TLSHDisplay* display, Clock& clock)
        : settings_(std::move(settings)), engine_(display, clock) {}

    // Begins a display session and runs the engine to its end. The message
    // is in code page 1250 (/LW).
    EngineRunResult Run(std::string_view parameters);

    const TransmissionSettings& settings() const { return settings_; }
    // For the stop request.
    Engine& engine() { return engine_; }

private:
    TransmissionSettings settings_;
    Engine engine_;
};

} // namespace zelny
