#pragma once
// Where the serial layer reports: failure lines for the output and control
// characters / line changes for the history strip. The engine forwards both to
// its progress display. Lines are UTF-8 (the device's own texts are ASCII; the
// network port's messages have Polish letters).
#include <string_view>

namespace zelny {

class PortReporter {
public:
    virtual ~PortReporter() = default;
    virtual void showLine(std::string_view line) = 0;
    virtual void showEvent(int event) = 0;
};

// History event codes.
inline constexpr int EventReceived = 3584;    // + control character received
inline constexpr int EventSent = 2304;        // + control character about to be sent
inline constexpr int EventLineChanged = 2881; // + line (0 DTR, 1 RTS) + 32 * state

} // namespace zelny
