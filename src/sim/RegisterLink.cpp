/*
 * Plays the register's side of the line protocol on top of a RegisterSession. receive feeds the
 * PC's bytes one by one through receiveByte, and tick handles the time-outs; both return what the
 * register sends back. An opening of EOT, six digits and ENQ carrying this register's number
 * starts a session. Packets are checked by checkBlock and passed to the session. At the PC's EOT,
 * if the session has an answer, the link sends ENQ and then the answer's blocks one at a time,
 * each waiting for ACK or NAK. Faults makes the link misbehave once on purpose, and endSession
 * returns every path to Idle.
 */
#include "sim/RegisterLink.h"

#include "engine/Packet.h"

#include <algorithm>
#include <utility>

namespace zelny::sim {

using namespace zelny::packet;

namespace {
constexpr std::int64_t kEnqWait = 3000;     // the PC answers our ENQ with ACK
constexpr std::int64_t kBlockWait = 10000;  // the PC answers a block with ACK or NAK
constexpr std::int64_t kPacketWait = 20000; // between the PC's packets; then the session is given up
constexpr int kEnqTries = 3;
constexpr int kBlockTries = 3;
// A packet that grows past this length without a control character is dropped without NAK, and the
// link goes back to looking for STX.
constexpr std::size_t kLongestPacket = 512;
const std::string kAckText(1, kAck), kNakText(1, kNak), kEotText(1, kEot), kEnqText(1, kEnq);
} // namespace

RegisterLink::RegisterLink(RegisterMemory& memory, unsigned long registerNumber, Faults faults,
                           LogFunction log)
    : memory_(memory), number_(registerNumber), faults_(std::move(faults)), log_(std::move(log)) {}

RegisterLink::~RegisterLink() = default;

bool RegisterLink::takeModified() {
    // Reports once whether an ended session changed memory, then clears the flag.
    return std::exchange(modified_, false);
}

std::string RegisterLink::receive(std::string_view bytes, std::int64_t now) {
    std::string answer;
    for (char c : bytes)
        answer += receiveByte(c, now);
    return answer;
}

bool RegisterLink::openingFor(std::string_view history, unsigned long& number) const {
    // EOT, the register number in 6 digits, ENQ
    if (history.size() < 8 || history[history.size() - 8] != kEot) return false;
    const std::string_view digits = history.substr(history.size() - 7, 6);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    number = std::stoul(std::string(digits));
    return true;
}

std::string RegisterLink::receiveByte(char c, std::int64_t now) {
    if (faults_.silent) return {};
    if (inPacket_) {
        packet_ += c;
        // Any control character ends the packet and stays in packet_ for checkBlock.
        if (static_cast<unsigned char>(c) < 32) {
            inPacket_ = false;
            return packetComplete();
        }
        if (packet_.size() > kLongestPacket) {
            inPacket_ = false;
            log_("zbyt długi pakiet, pominięty");
        }
        return {};
    }
    history_ += c;
    // Only the last 16 bytes outside packets are kept, which is enough for the 8-byte opening
    // after any noise.
    if (history_.size() > 16) history_.erase(0, history_.size() - 16);
    if (c == kEnq) {
        unsigned long number = 0;
        // An opening is recognised in any state, so it replaces a session in progress. One for
        // another register's number is ignored and leaves the current state as it was.
        if (openingFor(history_, number)) {
            history_.clear();
            if (number != number_) {
                log_("otwarcie dla kasy " + std::to_string(number) + ", nie odpowiadam");
                return {};
            }
            if (session_) log_("nowe otwarcie, poprzednia sesja porzucona");
            session_ = std::make_unique<RegisterSession>(memory_, log_);
            // Packet numbering restarts at '0' for each session, and the record of the last
            // accepted packet is dropped.
            expected_ = '0';
            lastSequence_.reset();
            deadline_ = now + kPacketWait;
            state_ = State::Packets;
            log_("otwarcie dla kasy " + std::to_string(number) + ": ACK");
            // With hangOnce, the register acknowledges the opening and then stays Silent, ignoring
            // everything until the packet time-out ends the session.
            if (faults_.hangOnce) {
                faults_.hangOnce = false;
                state_ = State::Silent;
                log_("usterka: milczę do końca sesji");
            }
            return kAckText;
        }
    }
    switch (state_) {
    case State::Packets:
        // Every byte in this state, even noise, renews the 20-second deadline.
        deadline_ = now + kPacketWait;
        if (c == kStx) {
            inPacket_ = true;
            packet_.clear();
        } else if (c == kEot) {
            return pcEnded(now);
        }
        return {};
    case State::EnqSent:
        if (c == kAck) {
            blockIndex_ = 0;
            blockSequence_ = '0';
            tries_ = 1;
            return sendBlock(now);
        }
        if (c == kEot) { // the PC repeats its EOT: our ENQ went astray
            deadline_ = now + kEnqWait;
            return kEnqText;
        }
        return {};
    case State::BlockSent:
        if (c == kAck) {
            ++blockIndex_;
            blockSequence_ = nextSequence(blockSequence_);
            tries_ = 1;
            // Once the last block is acknowledged, the session is told it was answered and its
            // changes are folded into modified_; a Closing session also counts toward
            // closingsServed_.
            if (blockIndex_ < session_->answer().size()) return sendBlock(now);
            session_->answered();
            modified_ = modified_ || session_->modified();
            if (session_->kind() == RegisterSession::Kind::Closing) ++closingsServed_;
            endSession("wszystkie bloki przyjęte: EOT");
            return kEotText;
        }
        if (c == kNak) {
            // A block is sent at most kBlockTries times in all, the first send and two repeats
            // after NAK, and then EOT.
            if (++tries_ > kBlockTries) {
                endSession("blok odrzucony " + std::to_string(kBlockTries) + " razy: EOT");
                return kEotText;
            }
            log_("NAK: powtarzam blok");
            return sendBlock(now);
        }
        if (c == kEot) endSession("PC przerwał odbiór");
        return {};
    case State::Idle:
    case State::Silent:
        return {};
    }
    return {};
}

std::string RegisterLink::packetComplete() {
    const std::optional<std::string> payload = checkBlock(packet_, expected_);
    if (!payload) {
        // A packet that fails with the expected number but checks with the previous one and
        // carries the same payload is the PC repeating a packet whose ACK it missed. It is
        // acknowledged again without being passed to the session.
        if (lastSequence_ && checkBlock(packet_, *lastSequence_) == lastPayload_) {
            log_("pakiet powtórzony przez PC: ACK");
            return kAckText;
        }
        log_("zła suma kontrolna lub numer pakietu: NAK");
        return kNakText;
    }
    // nakOnce rejects the first good packet; expected_ is unchanged, so the PC's repeat is then
    // taken normally.
    if (faults_.nakOnce) {
        faults_.nakOnce = false;
        log_("usterka: NAK dla dobrego pakietu");
        return kNakText;
    }
    // refuseStatus fires on the first good packet of a session whose kind is still None and whose
    // payload does not start with "/99-". It sets the pending status in memory and ends the
    // session with EOT.
    if (faults_.refuseStatus && session_->kind() == RegisterSession::Kind::None &&
        payload->rfind("/99-", 0) != 0) {
        memory_.setPendingStatus(*faults_.refuseStatus);
        faults_.refuseStatus.reset();
        endSession("usterka: odmowa EOT");
        return kEotText;
    }
    if (!session_->take(*payload)) {
        endSession("EOT");
        return kEotText;
    }
    // Accepted payloads are remembered for the repeat check above, and the expected number moves
    // on.
    lastSequence_ = expected_;
    lastPayload_ = *payload;
    expected_ = nextSequence(expected_);
    return kAckText;
}

std::string RegisterLink::pcEnded(std::int64_t now) {
    // If the session has nothing to send, the PC's EOT ends it without an answer. Otherwise the
    // register asks to send with ENQ and waits kEnqWait for an ACK.
    if (!session_->pcFinished()) {
        modified_ = modified_ || session_->modified();
        endSession("koniec sesji");
        return {};
    }
    state_ = State::EnqSent;
    tries_ = 1;
    deadline_ = now + kEnqWait;
    return kEnqText;
}

std::string RegisterLink::sendBlock(std::int64_t now) {
    const std::vector<std::string>& answer = session_->answer();
    if (answer.empty()) { // refused before the first block
        endSession("odmowa przed pierwszym blokiem: EOT");
        return kEotText;
    }
    // The block sequence starts at '0' and advances only on ACK, so a NAK resends the same number.
    std::string block = framePacket(blockSequence_, answer[blockIndex_]);
    if (faults_.badChecksumOnce) {
        faults_.badChecksumOnce = false;
        char& digit = block[block.size() - 2];
        // Flips the character two from the end to '1' if it is '0' and to '0' otherwise.
        digit = digit == '0' ? '1' : '0';
        log_("usterka: zła suma kontrolna");
    }
    state_ = State::BlockSent;
    deadline_ = now + kBlockWait;
    return block;
}

std::string RegisterLink::tick(std::int64_t now) {
    // Nothing happens before the deadline, and each state sets its own deadline when it starts
    // waiting.
    if (now < deadline_) return {};
    switch (state_) {
    case State::EnqSent:
        // ENQ is sent up to kEnqTries times in all, kEnqWait apart, and then the session is given
        // up without EOT.
        if (tries_ < kEnqTries) {
            ++tries_;
            deadline_ = now + kEnqWait;
            log_("brak ACK: powtarzam ENQ");
            return kEnqText;
        }
        endSession("brak odpowiedzi na ENQ");
        return {};
    case State::BlockSent:
        endSession("brak odpowiedzi na blok");
        return {};
    case State::Packets:
    case State::Silent:
        endSession("brak dalszych pakietów, sesja porzucona");
        return {};
    case State::Idle:
        return {};
    }
    return {};
}

void RegisterLink::lineDropped() {
    if (state_ != State::Idle) endSession("sesja przerwana");
    // The opening history is cleared as well, so bytes from before the drop cannot combine with
    // the next opening.
    history_.clear();
}

void RegisterLink::endSession(const std::string& why) {
    log_(why);
    // The session is destroyed here, so its changes reach modified_ only where a caller folded
    // them in before ending it.
    session_.reset();
    state_ = State::Idle;
    inPacket_ = false;
}

} // namespace zelny::sim
