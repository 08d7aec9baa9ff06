#pragma once
// A protocol object for link tests: sends the given payloads, takes blocks
// whose framing is right and keeps their payloads.
#include "link/LinkProtocol.h"

#include <string>
#include <vector>

namespace zelny::testing {

class ScriptedSession final : public LinkProtocol {
public:
    explicit ScriptedSession(std::vector<std::string> payloads) : payloads_(std::move(payloads)) {}

    bool Setup(std::uint32_t registerNumber, const SwitchSet&) override {
        setRegisterNumber(registerNumber);
        return true;
    }
    std::string NextPacket(bool& last) override {
        if (next_ >= payloads_.size()) return {};
        last = next_ + 1 == payloads_.size();
        return frame(payloads_[next_++]);
    }
    bool TakeBlock(std::string_view block) override {
        offered.emplace_back(block);
        const auto payload = packet::checkBlock(block, expected_);
        if (!payload) {
            if (breakOnRefusal) markBroken();
            return false;
        }
        taken.push_back(*payload);
        expected_ = packet::nextSequence(expected_);
        return true;
    }

    bool breakOnRefusal = false;
    std::vector<std::string> offered; // every block handed over
    std::vector<std::string> taken;   // payloads of accepted blocks

private:
    std::vector<std::string> payloads_;
    std::size_t next_ = 0;
    char expected_ = '0';
};

} // namespace zelny::testing
