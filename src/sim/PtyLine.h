// The register's end of the line: the master side of a pseudo-terminal whose
// slave the PC opens as its serial port.
//
// The PC claims the slave exclusively (TIOCEXCL). That claim belongs to the
// slave and outlives the PC's close while the pair exists, so the next open
// would fail with EBUSY for anyone but root; only an ioctl on a slave
// descriptor lifts it. The register therefore keeps a slave descriptor of its
// own (which it never reads) and watches the slave's opens and closes; when
// the PC's last descriptor is closed it lifts the claim.
//
// A pseudo-terminal keeps 8 data bits without parity, yet takes the stop-bit
// and odd-parity flags of a request for 7 bits, odd parity and 2 stop bits;
// the same request again then changes nothing and is refused (EINVAL). A PC
// that sends the whole request at each open (the Windows comm API does) would
// fail from its second session on, so at each close the register clears those
// two flags again.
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
    // Waits up to timeout for bytes from the PC. Closed (once per close): the
    // PC has closed its port; its exclusive claim is lifted by then.
    Event wait(std::chrono::milliseconds timeout, std::string& bytes);
    // Writes bytes; with a rate, byte by byte at the pace of a serial line
    // (11 bits a character: start, 7 data, parity, 2 stop).
    void write(std::string_view bytes, unsigned paceBaud = 0);

private:
    Event takeNotices();
    void forgetFraming();
    void closeAll();

    int master_ = -1;
    int slave_ = -1;  // our own descriptor of the slave
    int notify_ = -1; // inotify watch of the slave's opens and closes
    int pcOpens_ = 0; // descriptors of the slave the PC holds
    std::string slavePath_;
};

// Time a number of characters takes on a serial line of the given rate.
std::chrono::microseconds wireTime(std::size_t characters, unsigned baud);

} // namespace zelny::sim
