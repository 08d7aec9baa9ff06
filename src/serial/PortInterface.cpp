/*
 * Opens the port with the register's fixed line settings and keeps the last byte and the line
 * being assembled between calls. DeadlineTimer decides when the deadline has passed against the
 * wrapping 32-bit tick.
 */
#include "serial/PortInterface.h"

namespace zelny {

bool DeadlineTimer::elapsed(std::uint32_t now) const {
    // Compared as signed values. With start 100 and duration 50, elapsed is true for now below 100
    // or from 150 on.
    const auto s = static_cast<std::int32_t>(start_);
    const auto d = static_cast<std::int32_t>(start_ + duration_);
    const auto n = static_cast<std::int32_t>(now);
    if (d >= s) return n < s || n >= d;
    return n < s && n >= d; // the deadline wrapped past the signed maximum
}

bool PortInterface::PortOpen(int portNumber, int baudRate) {
    // Cleared first, so LastChar is -1 even when the open fails.
    lastChar_ = -1;
    if (portNumber == 0) portNumber = 2;
    if (baudRate == 0) baudRate = 19200;
    const bool opened = port_.Open(portNumber, baudRate, 7, 2, 'O');
    lineBuffer_.clear();
    return opened;
}

void PortInterface::PortClose() {
    port_.Close();
    lineBuffer_.clear();
    lineBuffer_.shrink_to_fit();
}

bool PortInterface::PortReadChar() {
    lastChar_ = port_.ReadByte();
    return lastChar_ >= 0;
}

void PortInterface::PortWriteChar(std::uint8_t c) {
    port_.WriteByte(c);
}

void PortInterface::PortWriteString(std::string_view block) {
    port_.WriteBlock(block);
}

bool PortInterface::PortReadLine() {
    // A buffer ending in a control character holds the finished line from the last call and is
    // dropped. A partial line is kept and extended.
    if (!lineBuffer_.empty() && static_cast<std::uint8_t>(lineBuffer_.back()) < 32) lineBuffer_.clear();
    for (;;) {
        if (!PortReadChar()) return false;
        if (lineBuffer_.size() >= MaxLineLength)
            lineBuffer_.clear(); // a runaway line without an end is not a block
        // The ending control character stays in the buffer, which is how the next call recognises
        // a finished line.
        lineBuffer_.push_back(static_cast<char>(lastChar_));
        if (lastChar_ < 32) return true;
    }
}

} // namespace zelny
