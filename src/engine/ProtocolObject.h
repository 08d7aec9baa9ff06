// The protocol object of a transmission: the link drives the serial line and
// asks this object for the packets to send and to judge the blocks received.
//
// What the link calls, in order:
//   Setup(register number, switches) -> false: the session cannot run (the
//       error is recorded); otherwise the link opens the line.
//   OpeningPacket()      the unframed opening packet; restarts both sequences at "0".
//   NextPacket(last)     the next framed packet (STX … CR), empty when there is
//                        nothing more; last is set on the final one.
//   TakeBlock(block)     a received block without its STX, up to and including CR;
//                        false asks for a repetition (NAK) unless Broken().
//   EndNotice(success)   the link has finished; a broken session stays broken.
//   Ended(), Broken()    after the end notice / after a failure.
//   Destroy()            closes the session's files.
// Failures are recorded in the engine's error record (closing session not
// allowed) and mark the session broken.
#pragma once

#include "engine/EngineErrors.h"
#include "engine/Switches.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelny {

class ProtocolObject {
public:
    ProtocolObject(ErrorRecord& errors, EngineOutput& output) : errors_(errors), output_(output) {}
    virtual ~ProtocolObject() = default;

    virtual bool Setup(std::uint32_t registerNumber, const SwitchSet& switches) = 0;
    bool Ended() const { return ended_; }
    bool Broken() const { return broken_; }
    virtual void Destroy() {}
    void EndNotice(bool success);
    std::string OpeningPacket();
    virtual std::string NextPacket(bool& last) = 0;
    virtual bool TakeBlock(std::string_view block) = 0;

protected:
    // Frames a payload with the next sequence digit of the PC's packets.
    std::string Frame(std::string_view payload);
    // The payload of a received block that carries the expected sequence
    // digit and a right checksum.
    std::optional<std::string> CheckReceived(std::string_view block) const;
    // An accepted block moves the expected sequence digit on.
    void Accepted();
    // Records a failure and breaks the session.
    void Fail(std::uint16_t code);

    ErrorRecord& errors_;
    EngineOutput& output_;
    std::uint32_t registerNumber_ = 0;

private:
    char sendSequence_ = '0';
    char receiveSequence_ = '0';
    bool ended_ = false;
    bool broken_ = false;
};

} // namespace zelny
