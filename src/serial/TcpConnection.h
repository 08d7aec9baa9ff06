#pragma once
// One TCP connection as the network port needs it; each platform's file
// supplies the socket calls.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zelny {

class TcpConnection {
public:
    enum class Outcome { Connected, UnknownHost, Refused, TimedOut, Failed };
    struct Connect {
        Outcome outcome = Outcome::Failed;
        std::string reason; // the system's explanation, in Polish where we know it
    };
    struct Received {
        std::size_t count = 0; // 0: nothing came within the time
        bool closed = false;   // the far end closed or reset the connection
    };
    struct Sent {
        std::size_t count = 0;
        bool failed = false;
        std::string reason;
    };

    virtual ~TcpConnection() = default;
    // Resolves host and connects, with no delay on small writes, within
    // timeoutMs (the name look-up included).
    virtual Connect connect(const std::string& host, int port, int timeoutMs) = 0;
    // Waits up to timeoutMs (0: only looks) for bytes to read.
    virtual Received receive(std::uint8_t* buffer, std::size_t max, int timeoutMs) = 0;
    // Sends what the system takes within timeoutMs.
    virtual Sent send(const std::uint8_t* data, std::size_t size, int timeoutMs) = 0;
    // Bytes written but not yet sent on the network; -1 when unknown.
    virtual long unsentBytes() = 0;
    virtual void close() = 0;
};

} // namespace zelny
