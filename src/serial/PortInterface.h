#pragma once
// What the link protocol and the modem commands use of the port: opening with
// the register's line settings, single bytes, a received line, the control
// lines, and one shared deadline timer.
#include "serial/Clock.h"
#include "serial/SerialPort.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelny {

// The one deadline: started at a tick for a duration, compared with 32-bit
// wrap-around.
class DeadlineTimer {
public:
    void start(std::uint32_t now, std::uint32_t durationMs) {
        start_ = now;
        duration_ = durationMs;
    }
    bool elapsed(std::uint32_t now) const;

private:
    std::uint32_t start_ = 0;
    std::uint32_t duration_ = 0;
};

class PortInterface {
public:
    static constexpr std::size_t MaxLineLength = 64000;

    PortInterface(SerialPort& port, Clock& clock) : port_(port), clock_(clock) {}

    // Port number 0 means 2, baud rate 0 means 19200; 7 data bits, odd parity,
    // two stop bits.
    bool PortOpen(int portNumber, int baudRate);
    void PortClose();
    // LastChar = the next byte; true when one came.
    bool PortReadChar();
    void PortWriteChar(std::uint8_t c);
    // Collects bytes up to and including the first control character: true when
    // the line is complete; false leaves a partial line for the next call.
    bool PortReadLine();
    void PortWriteString(std::string_view block);
    void PortSetLine(int line, int state) { port_.SetLine(line, state); }
    bool PortGetLine(int line) { return port_.GetLine(line); }

    // (n + 1) seconds or tenths from now.
    void StartTimeoutSeconds(std::uint8_t n) { timer_.start(clock_.tick(), (n + 1u) * 1000u); }
    void StartTimeoutTenths(std::uint8_t n) { timer_.start(clock_.tick(), (n + 1u) * 100u); }
    bool TimeoutElapsed() { return timer_.elapsed(clock_.tick()); }

    int LastChar() const { return lastChar_; }
    const std::string& LineBuffer() const { return lineBuffer_; }
    void ClearLineBuffer() { lineBuffer_.clear(); }

    Clock& clock() { return clock_; }
    SerialPort& port() { return port_; }

private:
    SerialPort& port_;
    Clock& clock_;
    int lastChar_ = -1;
    std::string lineBuffer_;
    DeadlineTimer timer_;
};

} // namespace zelny
