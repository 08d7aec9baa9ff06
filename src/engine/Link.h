#pragma once
// The two link state machines that drive a session on the line: the sending
// link (the PC only sends; used for sending tables and for jobs) and the
// receiving link (the register answers with blocks; used for reading and for
// the closing session). Both run on the port interface and its clock, one
// bounded read per step.
#include "engine/ProtocolObject.h"
#include "serial/PortInterface.h"

#include <cstdint>
#include <string>

namespace zelny {

// Fixed pauses of the link (ms); the same for every register model except the
// wake-up delay, which comes with the model.
struct LinkTiming {
    std::uint32_t dtrLowMs = 200;      // DTR held low when the link opens
    std::uint32_t wakeUpMs = 300;      // before the opening packet
    std::uint32_t rtsDropMs = 100;     // between dropping RTS and DTR at closing
    std::uint32_t eotBeforeMs = 200;   // sending link: before its final EOT
    std::uint32_t eotAfterMs = 150;    // sending link: after it
    std::uint32_t settleMs = 1000;     // after every closing
    std::uint32_t turnaroundMs = 100;  // receiving link: before EOT and ACK that hand over the line
    std::uint32_t firstRetryMs = 300;  // before the first repetition
    std::uint32_t secondRetryMs = 800; // before the second
    std::uint32_t dsrPollMs = 10;      // between two looks at DSR while waiting for it
};

class Link {
public:
    enum State : int {
        Failed = 1,
        WaitOpeningAck = 2,
        WaitBlock = 3,
        WaitRepeatedBlock = 4,
        CollectBlock = 5,
        WaitPacketAck = 6,
        WaitDsr = 7,
        Finished = 8,
        SendOpening = 9,
        WaitEnq = 10,
    };

    Link(PortInterface& port, ErrorRecord& errors, EngineOutput& output, LinkTiming timing = {})
        : port_(port), errors_(errors), output_(output), timing_(timing) {}
    virtual ~Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Opens the port and starts the DTR/DSR handshake. Records 4096 when the
    // port cannot be opened.
    bool LinkOpen(int portNumber, ProtocolObject* protocol, int baudRate);
    // One step: at most one read of the port, then return.
    void LinkStep();
    bool LinkFailed() const { return state_ == Failed; }
    bool LinkFinished() const { return state_ == Finished || state_ == Failed; }
    // Drops RTS and DTR and closes the port (if it was opened); shows the count
    // of unexpected answers when there were any.
    virtual void LinkClose();

    int State() const { return state_; }
    int UnexpectedAnswers() const { return unexpected_; }

protected:
    virtual void stepSession() = 0; // the states after the opening packet

    // Sends the protocol object's next packet and waits for its ACK
    // (5-second timer), or ends the session when there is none.
    void sendNextPacket();
    // Repeats the kept packet after the retry pause, or records `error` once it
    // has been sent three times.
    void repeat(std::uint16_t error, int timerSeconds);
    void fail(std::uint16_t error);
    void finish();
    void startTimer(int seconds) { port_.StartTimeoutSeconds(static_cast<std::uint8_t>(seconds - 1)); }
    void sendKept();

    PortInterface& port_;
    ErrorRecord& errors_;
    EngineOutput& output_;
    LinkTiming timing_;
    ProtocolObject* protocol_ = nullptr;
    int state_ = Failed;
    bool opened_ = false;
    int retry_ = 1;
    std::string lastPacket_;
    bool lastFlag_ = false;
    int unexpected_ = 0;

private:
    void stepCommon();
    void closePort();
};

class SendingLink final : public Link {
public:
    using Link::Link;
    void LinkClose() override;

protected:
    void stepSession() override;
};

class ReceivingLink final : public Link {
public:
    using Link::Link;
    void LinkClose() override;

protected:
    void stepSession() override;

private:
    void stepCollect();
    bool blockReceived_ = false;
};

} // namespace zelny
