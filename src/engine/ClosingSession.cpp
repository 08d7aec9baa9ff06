/*
 * Closes an exchange: Setup keeps the register number, NextPacket hands out the one framed packet,
 * and TakeBlock turns the reply's first four hex digits into the recorded result.
 */
#include "engine/ClosingSession.h"

#include "engine/EngineErrors.h"

namespace zelny {

namespace {

// Accepts either letter case, and an empty string gives 0 and true; four digits fit 16 bits, e.g.
// "0401" gives 0x0401.
bool hexValue(std::string_view digits, std::uint16_t& value) {
    value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        value = static_cast<std::uint16_t>(value * 16 + d);
    }
    return true;
}

} // namespace

bool ClosingSession::Setup(std::uint32_t registerNumber, const SwitchSet&) {
    registerNumber_ = registerNumber;
    return true;
}

std::string ClosingSession::NextPacket(bool& last) {
    // Every later call yields an empty packet.
    if (sent_) return {};
    sent_ = true;
    last = true;
    return Frame("/99-00/");
}

bool ClosingSession::TakeBlock(std::string_view block) {
    if (hasStatus_) return false; // one status block only
    const auto payload = CheckReceived(block);
    std::uint16_t status = 0;
    // A status block that is damaged or too short is asked for again.
    if (!payload || payload->size() < 8 || !hexValue(std::string_view(*payload).substr(0, 4), status))
        return false;
    Accepted();
    hasStatus_ = true;
    status_ = status;
    // With a zero status, a clean transfer clears the record; otherwise the transfer's code
    // returns, with closing allowed, if failed attempts replaced it.
    if (status != 0)
        errors_.SetError(status, false);
    else if (transferOutcome_ == 0)
        errors_.ClearError();
    else if (errors_.Code() != transferOutcome_)
        errors_.SetError(transferOutcome_, true);
    return true;
}

} // namespace zelny
