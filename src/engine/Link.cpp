/*
 * Runs a session on the serial line as a state machine that moves one step at a time. LinkOpen
 * pulses DTR and arms a timer, each LinkStep does at most one bounded read and moves state_, and
 * LinkClose drops the lines. WaitDsr and SendOpening are handled here for both links. After the
 * opening packet, each subclass's stepSession asks the protocol object for packets and feeds it
 * the blocks received. Whatever may need resending is kept in lastPacket_ with retry_ counting its
 * sends. fail() and finish() set the terminal states and always send the protocol object its end
 * notice.
 */
#include "engine/Link.h"

#include "engine/EngineErrors.h"
#include "engine/Packet.h"

namespace zelny {

using namespace packet;
namespace err = engine_error;

namespace {
// Converts through unsigned char, so the result is 0..255 even where char is signed and the byte
// is above 0x7F.
constexpr int Byte(char c) {
    return static_cast<unsigned char>(c);
}
} // namespace

// state_ is set to Failed first, so every early return leaves the link failed; a null protocol
// returns false without recording any error.
bool Link::LinkOpen(int portNumber, ProtocolObject* protocol, int baudRate) {
    unexpected_ = 0;
    state_ = Failed;
    if (protocol == nullptr) return false;
    protocol_ = protocol;
    if (!port_.PortOpen(portNumber, baudRate)) {
        errors_.SetError(err::kPortOpen, false);
        return false;
    }
    opened_ = true;
    state_ = WaitDsr;
    // With RTS low, DTR is held low for dtrLowMs and then raised; startTimer(2) bounds the wait
    // for the register's DSR.
    port_.PortSetLine(LineRts, 0);
    port_.PortSetLine(LineDtr, 0);
    port_.clock().sleep(timing_.dtrLowMs);
    port_.PortSetLine(LineDtr, 1);
    startTimer(2);
    return true;
}

// Terminal states do nothing, so a caller may keep stepping after the end without effect.
void Link::LinkStep() {
    switch (state_) {
    case Failed:
    case Finished:
        return;
    case WaitDsr:
    case SendOpening:
        stepCommon();
        return;
    default:
        stepSession();
        return;
    }
}

// Once DSR is up, RTS is raised and the next step sends the opening packet; no DSR before the
// timer runs out fails with no retry.
void Link::stepCommon() {
    if (state_ == WaitDsr) {
        if (port_.PortGetLine(LineDsr)) {
            port_.PortSetLine(LineRts, 1);
            state_ = SendOpening;
        } else if (port_.TimeoutElapsed()) {
            fail(err::kNoLink);
        } else {
            port_.clock().sleep(timing_.dsrPollMs); // no need to ask the driver thousands of times
        }
        return;
    }
    // SendOpening
    port_.clock().sleep(timing_.wakeUpMs);
    // OpeningPacket also restarts both sequence digits of the protocol object, so it must come
    // before the first NextPacket.
    lastPacket_ = protocol_->OpeningPacket();
    port_.PortWriteString(lastPacket_);
    // retry_ at 1 means one send so far; repeat() allows two more sends before failing.
    retry_ = 1;
    startTimer(2);
    state_ = WaitOpeningAck;
}

void Link::sendNextPacket() {
    bool last = false;
    std::string next = protocol_->NextPacket(last);
    // An empty packet means nothing is left to send: EOT closes the line and the session ends as
    // failed without recording an error, since only the ACK of a packet flagged last finishes it.
    if (next.empty()) {
        port_.PortWriteChar(Byte(kEot));
        protocol_->EndNotice(false);
        state_ = Failed;
        return;
    }
    lastFlag_ = last;
    lastPacket_ = std::move(next);
    port_.PortWriteString(lastPacket_);
    retry_ = 1;
    startTimer(5);
    state_ = WaitPacketAck;
}

void Link::sendKept() {
    if (lastPacket_.size() == 1)
        port_.PortWriteChar(static_cast<std::uint8_t>(lastPacket_[0]));
    else
        port_.PortWriteString(lastPacket_);
}

// With the default timing: opening sent (retry_ 1), timeout, 300 ms pause, resend, retry_ 2;
// timeout, 800 ms pause, resend, retry_ 3; the next timeout records error instead of sending a
// fourth time.
void Link::repeat(std::uint16_t error, int timerSeconds) {
    if (retry_ > 2) {
        fail(error);
        return;
    }
    port_.clock().sleep(retry_ == 1 ? timing_.firstRetryMs : timing_.secondRetryMs);
    sendKept();
    ++retry_;
    startTimer(timerSeconds);
}

void Link::fail(std::uint16_t error) {
    // Only the register's own refusal leaves room for the closing session.
    errors_.SetError(error, error == err::kRegisterError);
    state_ = Failed;
    protocol_->EndNotice(false);
}

void Link::finish() {
    state_ = Finished;
    protocol_->EndNotice(true);
}

void Link::closePort() {
    if (opened_) {
        port_.PortSetLine(LineRts, 0);
        port_.clock().sleep(timing_.rtsDropMs);
        port_.PortSetLine(LineDtr, 0);
        port_.PortClose();
    }
    // Only the sending link increments unexpected_, for each reply that was not the one awaited.
    if (unexpected_ != 0) output_.ShowLine(std::to_string(unexpected_));
}

void Link::LinkClose() {
    closePort();
}

// Sending link

void SendingLink::stepSession() {
    // got tells whether a byte came; c is only compared when got is true.
    const bool got = port_.PortReadChar();
    const int c = port_.LastChar();
    switch (state_) {
    case WaitOpeningAck:
        // A stray byte and a silent timeout both resend the opening packet but record different
        // errors if the retries run out.
        if (got && c == Byte(kAck)) {
            sendNextPacket();
        } else if (got) {
            ++unexpected_;
            repeat(err::kTransmission, 2);
        } else if (port_.TimeoutElapsed()) {
            repeat(err::kNoAnswer, 2);
        }
        return;
    case WaitPacketAck:
        // EOT in answer to a packet is the register's refusal, recorded as kRegisterError, the one
        // failure that still allows the closing session.
        if (got && c == Byte(kEot)) {
            fail(err::kRegisterError);
        } else if (got && c == Byte(kAck)) {
            // After the ACK of the final packet, the sending link ends the session with its own
            // EOT; no answer is awaited.
            if (lastFlag_) {
                port_.PortWriteChar(Byte(kEot));
                finish();
            } else {
                sendNextPacket();
            }
        } else if (got) {
            ++unexpected_;
            repeat(err::kTransmission, 5);
        } else if (port_.TimeoutElapsed()) {
            repeat(err::kTransmission, 5);
        }
        return;
    default:
        return;
    }
}

// The sending link closes with an EOT between two pauses before the lines drop. Clearing opened_
// afterwards keeps a second close from touching the lines again.
void SendingLink::LinkClose() {
    const bool wasOpened = opened_;
    if (wasOpened) {
        port_.clock().sleep(timing_.eotBeforeMs);
        port_.PortWriteChar(Byte(kEot));
        port_.clock().sleep(timing_.eotAfterMs);
    }
    Link::LinkClose();
    if (wasOpened) port_.clock().sleep(timing_.settleMs);
    opened_ = false;
}

// Receiving link

void ReceivingLink::stepSession() {
    // CollectBlock reads a whole line, not one byte, so it skips the single-character read below.
    if (state_ == CollectBlock) {
        stepCollect();
        return;
    }
    const bool got = port_.PortReadChar();
    const int c = port_.LastChar();
    switch (state_) {
    case WaitOpeningAck:
        // Unlike the sending link, stray bytes here are not counted as unexpected.
        if (got && c == Byte(kAck))
            sendNextPacket();
        else if (got)
            repeat(err::kTransmission, 2);
        else if (port_.TimeoutElapsed())
            repeat(err::kNoAnswer, 2);
        return;
    case WaitPacketAck:
        if (got && c == Byte(kEot)) {
            fail(err::kRegisterError);
        } else if (got && c == Byte(kAck)) {
            if (lastFlag_) {
                // After the last packet is ACKed, EOT hands the line to the register and up to 3
                // seconds are allowed for its ENQ. The EOT is kept in lastPacket_ so repeat()
                // resends it.
                port_.clock().sleep(timing_.turnaroundMs);
                lastPacket_ = std::string(1, kEot);
                port_.PortWriteChar(Byte(kEot));
                retry_ = 1;
                startTimer(3);
                state_ = WaitEnq;
            } else {
                sendNextPacket();
            }
        } else if (got || port_.TimeoutElapsed()) {
            repeat(err::kTransmission, 5);
        }
        return;
    case WaitEnq:
        if (got && c == Byte(kEot)) {
            fail(err::kRegisterError);
        } else if (got && c == Byte(kEnq)) {
            // ENQ asks whether the PC will listen; the ACK is kept for repetition and an 8-second
            // window opens for the first block.
            port_.clock().sleep(timing_.turnaroundMs);
            lastPacket_ = std::string(1, kAck);
            port_.PortWriteChar(Byte(kAck));
            startTimer(8);
            state_ = WaitBlock;
        } else if (got || port_.TimeoutElapsed()) {
            repeat(err::kTransmission, 3);
        }
        return;
    case WaitBlock:
        // STX starts a block; stepCollect runs at once so the rest of the line can be read in this
        // same step.
        if (got && c == Byte(kStx)) {
            state_ = CollectBlock;
            stepCollect();
        } else if (got && c == Byte(kEot)) {
            // EOT ends the register's turn: a success only after at least one block came,
            // otherwise a refusal.
            if (blockReceived_)
                finish();
            else
                fail(err::kRegisterError);
        } else if (got && c == Byte(kEnq)) {
            // The register asks again whether we are listening: only before
            // its first block is that still a question for us.
            if (!blockReceived_) port_.PortWriteChar(Byte(kAck));
            // Either way the ENQ restarts a 3-second wait.
            startTimer(3);
        } else if (port_.TimeoutElapsed()) {
            // Silence while blocks are awaited fails at once, since the PC has nothing of its own
            // to repeat here.
            fail(err::kTransmission);
        }
        return;
    case WaitRepeatedBlock:
        // After a NAK only the repeated block or EOT matters; any other byte is consumed and the
        // wait goes on.
        if (got && c == Byte(kStx)) {
            state_ = CollectBlock;
            stepCollect();
        } else if (got && c == Byte(kEot)) {
            fail(err::kRegisterError);
        } else if (port_.TimeoutElapsed()) {
            fail(err::kTransmission);
        }
        return;
    default:
        return;
    }
}

void ReceivingLink::stepCollect() {
    // Until PortReadLine reports a complete line, each step only checks the timer armed when the
    // block was awaited.
    if (!port_.PortReadLine()) {
        if (port_.TimeoutElapsed()) fail(err::kTransmission);
        return;
    }
    // Any complete line counts as a received block for the EOT and ENQ handling of WaitBlock,
    // whether accepted or not.
    blockReceived_ = true;
    const bool accepted = protocol_->TakeBlock(port_.LineBuffer());
    // The buffer is emptied before the reply so the next block starts from nothing.
    port_.ClearLineBuffer();
    // Accepted: ACK and await the next block. Broken: EOT ends the session as failed, with no
    // error recorded here. Otherwise a NAK asks for the same block again.
    if (accepted) {
        port_.PortWriteChar(Byte(kAck));
        startTimer(8);
        state_ = WaitBlock;
    } else if (protocol_->Broken()) {
        port_.PortWriteChar(Byte(kEot));
        protocol_->EndNotice(false);
        state_ = Failed;
    } else {
        port_.PortWriteChar(Byte(kNak));
        startTimer(8);
        state_ = WaitRepeatedBlock;
    }
}

// The receiving side sends no final EOT; only the settle pause follows the base close.
void ReceivingLink::LinkClose() {
    const bool wasOpened = opened_;
    Link::LinkClose();
    if (wasOpened) port_.clock().sleep(timing_.settleMs);
    opened_ = false;
}

} // namespace zelny
