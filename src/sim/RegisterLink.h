// The register's side of the serial link, free of any device: bytes from the
// PC go in with the time they arrived, the bytes to answer with come out. The
// caller writes the answer after the line's turnaround. Timers work on the
// millisecond times given, so tests drive the link with byte strings and an
// invented clock.
#pragma once

#include "sim/RegisterSession.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zelny::sim {

// Faults the register shows on request.
struct Faults {
    bool badChecksumOnce = false;              // the first block it sends carries a wrong checksum
    bool nakOnce = false;                      // the first good packet from the PC is answered with NAK
    std::optional<std::uint16_t> refuseStatus; // the first data session is refused with EOT (this status)
    bool silent = false;                       // never answers anything
    bool hangOnce = false;                     // after the first opening ACK it falls silent for that session
};

class RegisterLink {
public:
    RegisterLink(RegisterMemory& memory, unsigned long registerNumber, Faults faults, LogFunction log);
    ~RegisterLink();

    // Bytes from the PC at time now (ms); returns the answer.
    std::string receive(std::string_view bytes, std::int64_t now);
    // Time passing without input: repeats an unanswered ENQ, gives up stale sessions.
    std::string tick(std::int64_t now);
    // The PC has closed the line: whatever session was running is dropped.
    void lineDropped();

    // Closing sessions served to the end (one per complete run of the PC).
    int closingsServed() const { return closingsServed_; }
    // True once after a session changed the register's tables (time to save them).
    bool takeModified();

private:
    enum class State { Idle, Packets, EnqSent, BlockSent, Silent };

    std::string receiveByte(char c, std::int64_t now);
    std::string packetComplete();
    std::string pcEnded(std::int64_t now);
    std::string sendBlock(std::int64_t now);
    void endSession(const std::string& why);
    bool openingFor(std::string_view history, unsigned long& number) const;

    RegisterMemory& memory_;
    unsigned long number_;
    Faults faults_;
    LogFunction log_;
    State state_ = State::Idle;
    std::unique_ptr<RegisterSession> session_;

    std::string history_; // recent bytes outside packets (the opening packet)
    bool inPacket_ = false;
    std::string packet_;  // bytes after STX up to the control character that ends them
    char expected_ = '0'; // sequence digit of the PC's next packet
    std::optional<char> lastSequence_;
    std::string lastPayload_;

    std::size_t blockIndex_ = 0; // the register's answer block being sent
    char blockSequence_ = '0';
    int tries_ = 0;
    std::int64_t deadline_ = 0;

    int closingsServed_ = 0;
    bool modified_ = false;
};

} // namespace zelny::sim
