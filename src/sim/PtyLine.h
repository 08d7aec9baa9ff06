// The register's end of the line: the master side of a pseudo-terminal whose
// slave the PC opens as its serial port.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace zelny::sim {

class PtyLine {
public:
    // Opens a pseudo-terminal in raw mode. Raises EZelnyError on failure.
    PtyLine();
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    const std::string& slavePath() const { return slavePath_; }

    enum class Event { Data, Idle, Closed };
    // Waits up to timeout for bytes from the PC. Closed: no one has the
    // slave open (the PC closed its port, or has not opened it yet).
    Event wait(std::chrono::milliseconds timeout, std::string& bytes);
    // Lets the next open of the slave succeed after the PC's exclusive claim.
    void releaseClaim();
    // Writes bytes; with a rate, byte by byte at the pace of a serial line
    // (11 bits a character: start, 7 data, parity, 2 stop).
    void write(std::string_view bytes, unsigned paceBaud = 0);

private:
    int master_ = -1;
    std::string slavePath_;
};

// Time a number of characters takes on a serial line of the given rate.
std::chrono::microseconds wireTime(std::size_t characters, unsigned baud);

} // namespace zelny::sim
