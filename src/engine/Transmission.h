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
    TransmissionSettings(std::string port = "COM1", int rate = 9600) : portName(std::move(port)), baud(rate) {}

    std::string portName = "COM1";
    int baud = 9600;
    unsigned long registerNumber = 1;
    // The open port of a connected modem call (the engine then opens and
    // closes nothing), -1 without one.
    int portHandle = -1;
    // When set, each run dials this /D value ("T" or "P" and the number) on
    // the port first and hangs up after it.
    std::string dial;
};

// "/LW /3 /P1 /B<baud> " + parameters: display code page 1250, port 1
// (the name decides), the configured speed; "/E<number>" before the
// parameters for a register other than number 1.
std::string RunParameters(int baud, std::string_view parameters, unsigned long registerNumber = 1);

// The parameter string of one run with these settings.
std::string RunParameters(const TransmissionSettings& settings, std::string_view parameters);

class TransmissionRunner {
public:
    TransmissionRunner(TransmissionSettings settings, TLSHDisplay* display, Clock& clock)
        : settings_(std::move(settings)), engine_(display, clock) {}

    // Begins a display session and runs the engine to its end. The message
    // is in code page 1250 (/LW). A dialled run that failed after the call
    // may have come up is followed by a hang-up, so that no call is left
    // open; its own result does not change the run's.
    EngineRunResult Run(std::string_view parameters);

    const TransmissionSettings& settings() const { return settings_; }
    // For the stop request.
    Engine& engine() { return engine_; }

private:
    TransmissionSettings settings_;
    Engine engine_;
};

} // namespace zelny
