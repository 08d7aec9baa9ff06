/*
 * Keeps the session state that the protocol objects share: the sequence digits of sent and
 * received packets, and the ended and broken flags the link sets through EndNotice.
 */
#include "engine/ProtocolObject.h"

#include "engine/Packet.h"

namespace zelny {

void ProtocolObject::EndNotice(bool success) {
    ended_ = true;
    if (!success) broken_ = true;
}

std::string ProtocolObject::OpeningPacket() {
    sendSequence_ = '0';
    receiveSequence_ = '0';
    return packet::openingPacket(registerNumber_);
}

// The digit is used before it moves on, so the first packet after OpeningPacket carries '0'.
std::string ProtocolObject::Frame(std::string_view payload) {
    std::string framed = packet::framePacket(sendSequence_, payload);
    sendSequence_ = packet::nextSequence(sendSequence_);
    return framed;
}

std::optional<std::string> ProtocolObject::CheckReceived(std::string_view block) const {
    return packet::checkBlock(block, receiveSequence_);
}

// Until this is called the expected digit stays, so a repeated block is checked against the same
// digit.
void ProtocolObject::Accepted() {
    receiveSequence_ = packet::nextSequence(receiveSequence_);
}

void ProtocolObject::Fail(std::uint16_t code) {
    errors_.SetError(code, false);
    EndNotice(false);
}

} // namespace zelny
