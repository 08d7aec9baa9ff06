#pragma once
// What a Hayes modem answers: its result lines, numeric (V0) or in words
// (V1), read from a port one complete line at a time.
#include "serial/Clock.h"
#include "serial/SerialPort.h"

#include <cstdint>
#include <string>

namespace zelny {

enum class ModemReply { Other, Ok, Connect, Ring, NoCarrier, Error, NoDialTone, Busy, NoAnswer };

ModemReply classifyModemReply(const std::string& line);
// A command line the modem echoed back.
bool isCommandEcho(const std::string& line);

class ModemLineReader {
public:
    ModemLineReader(SerialPort& port, Clock& clock) : port_(port), clock_(clock) {}

    // The next non-empty line, or empty when none was complete within the
    // limit (0: only what has come already) or the port failed.
    std::string readLine(std::uint32_t limitMs);
    // Sends a command with its carriage return and returns the first result
    // line after any echo; empty when none came within the limit.
    std::string command(const std::string& text, std::uint32_t limitMs);
    void forget() { partial_.clear(); }

private:
    SerialPort& port_;
    Clock& clock_;
    std::string partial_; // bytes of a line without its end yet
};

} // namespace zelny
