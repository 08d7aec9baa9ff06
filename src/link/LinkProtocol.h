#pragma once
// The session side of a link: what the link asks of the object that knows
// what to send and how to judge what comes back. The link drives the line;
// a protocol object supplies the packets and takes the blocks.
#include "engine/Packet.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zelny {

class SwitchSet;

class LinkProtocol {
public:
    virtual ~LinkProtocol() = default;

    // Checks the session's switches, prepares the command and opens files;
    // records its own error and returns false when the session cannot start.
    virtual bool Setup(std::uint32_t registerNumber, const SwitchSet& switches) = 0;
    // Closes files. Called once, after the link has been closed.
    virtual void Destroy() {}

    bool Ended() const { return ended_; }
    bool Broken() const { return broken_; }
    // The session ended well or badly; a broken session stays broken.
    void EndNotice(bool success) {
        ended_ = true;
        if (!success) broken_ = true;
    }

    // The unframed opening packet for the register; the PC's next packet
    // carries sequence digit "0" again.
    std::string OpeningPacket() {
        sequence_ = '0';
        return packet::openingPacket(registerNumber_);
    }
    // The next packet, framed; empty when there is nothing more to send.
    // `last` is set on the final packet.
    virtual std::string NextPacket(bool& last) = 0;
    // Judges a received block (everything after STX up to and including the
    // ending control character). False asks for its repetition, unless the
    // session is broken by now.
    virtual bool TakeBlock(std::string_view block) = 0;

protected:
    void setRegisterNumber(std::uint32_t number) { registerNumber_ = number; }
    // Frames a payload with the PC's next sequence digit.
    std::string frame(std::string_view payload) {
        std::string p = packet::framePacket(sequence_, payload);
        sequence_ = packet::nextSequence(sequence_);
        return p;
    }
    void markBroken() { broken_ = true; }

private:
    std::uint32_t registerNumber_ = 1;
    char sequence_ = '0';
    bool ended_ = false;
    bool broken_ = false;
};

} // namespace zelny
