#pragma once
// The closing session that ends every successful exchange: one packet
// "/99-00/" and the register's status block. A nonzero status is recorded as
// the run's result; a zero status leaves the outcome of the transfer standing
// (nothing, or the register's refusal) and forgets what failed closing
// attempts recorded.
#include "engine/Packet.h"
#include "engine/ProtocolObject.h"

namespace zelny {

class ClosingSession final : public ProtocolObject {
public:
    // transferOutcome: the code recorded when the closing sessions began.
    ClosingSession(ErrorRecord& errors, EngineOutput& output, std::uint16_t transferOutcome = 0)
        : ProtocolObject(errors, output), transferOutcome_(transferOutcome) {}

    bool Setup(std::uint32_t registerNumber, const SwitchSet& switches) override;
    std::string NextPacket(bool& last) override;
    bool TakeBlock(std::string_view block) override;

    // The status the register answered, once it has.
    bool HasStatus() const { return hasStatus_; }
    std::uint16_t Status() const { return status_; }

private:
    std::uint16_t transferOutcome_;
    bool sent_ = false;
    bool hasStatus_ = false;
    std::uint16_t status_ = 0;
};

} // namespace zelny
