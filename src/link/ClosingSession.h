#pragma once
// The closing session that ends every successful exchange: one packet
// "/99-00/" and the register's status block. A nonzero status is recorded as
// the run's error; a zero status clears what an earlier attempt recorded,
// except the register's refusal.
#include "link/LinkProtocol.h"

namespace zelny {

class ErrorRecord;

class ClosingSession final : public LinkProtocol {
public:
    explicit ClosingSession(ErrorRecord& errors) : errors_(errors) {}

    bool Setup(std::uint32_t registerNumber, const SwitchSet& switches) override;
    std::string NextPacket(bool& last) override;
    bool TakeBlock(std::string_view block) override;

    // The status the register answered, once it has.
    bool HasStatus() const { return hasStatus_; }
    std::uint16_t Status() const { return status_; }

private:
    ErrorRecord& errors_;
    bool sent_ = false;
    bool hasStatus_ = false;
    std::uint16_t status_ = 0;
};

} // namespace zelny
