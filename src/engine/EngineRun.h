// The communication engine's entry: one run of a parameter string, from the
// switches to the result code and message, with the progress display, the
// user's stop request and the closing session.
#pragma once

#include "engine/EngineOutput.h"
#include "serial/Clock.h"
#include "serial/SerialPort.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelny {

class ErrorRecord;
class SwitchSet;

struct EngineRunResult {
    std::int32_t code = 0;
    std::string message; // display code page (/L); empty when the code is 0
};

class Engine {
public:
    // Makes the port the run talks through (not yet open). portHandle >= 0 is
    // the open descriptor of a connected modem call.
    using PortFactory = std::function<std::shared_ptr<SerialPort>(PortReporter&, const std::string& portName,
                                                                  int portHandle)>;

    // display may be null (nothing is shown); the factory defaults to the
    // platform's serial port.
    Engine(TLSHDisplay* display, Clock& clock, PortFactory portFactory = {});

    // Runs one transmission on the calling (worker) thread.
    EngineRunResult EngineRun(std::string_view parameters, const std::string& portName = {},
                              int portHandle = -1);

    // Called where the worker is created: clears the stop request, marks the
    // session active and empties the display.
    void BeginSession();
    // The last step of every run: "KONIEC" status, four separators in the
    // history, session no longer active.
    void EndSession();

    // Set by whoever sits at the screen (stop button, Ctrl+C); polled between
    // link steps.
    std::atomic<bool> StopRequested{false};
    std::atomic<bool> SessionActive{false};

private:
    struct Run;
    void showBanner(EngineOutput& output, bool withBuildLine);
    void showStatus(EngineOutput& output, std::string_view engineText);

    TLSHDisplay* display_;
    Clock& clock_;
    PortFactory portFactory_;
};

} // namespace zelny
