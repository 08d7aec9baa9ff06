#pragma once
// A protocol object for link tests: sends the given payloads, takes blocks
// whose framing is right and keeps their payloads.
#include "engine/ProtocolObject.h"

#include <string>
#include <vector>

namespace zelny::testing {

class ScriptedSession final : public ProtocolObject {
public:
    ScriptedSession(ErrorRecord& errors, EngineOutput& output, std::vector<std::string> payloads)
        : ProtocolObject(errors, output), payloads_(std::move(payloads)) {}

    bool Setup(std::uint32_t registerNumber, const SwitchSet&) override {
        registerNumber_ = registerNumber;
        return true;
    }
    std::string NextPacket(bool& last) override {
        if (next_ >= payloads_.size()) return {};
        last = next_ + 1 == payloads_.size();
        return Frame(payloads_[next_++]);
    }
    bool TakeBlock(std::string_view block) override {
        offered.emplace_back(block);
        const auto payload = CheckReceived(block);
        if (!payload) {
            if (breakOnRefusal) Fail(engine_error::kHeaderReceive);
            return false;
        }
        taken.push_back(*payload);
        Accepted();
        return true;
    }

    bool breakOnRefusal = false;
    std::vector<std::string> offered; // every block handed over
    std::vector<std::string> taken;   // payloads of accepted blocks

private:
    std::vector<std::string> payloads_;
    std::size_t next_ = 0;
};

} // namespace zelny::testing
