/*
 * Plays a serial device from a script. Writes pile up as unanswered bytes, and the next read
 * answers them all at once: from the front script step, which they should match, else from the
 * responder, else by logging them as a mismatch. The reply is then queued as input. A read that
 * finds no input advances the fake clock instead of waiting, so timeouts run instantly. The open
 * and read failures are set by flags.
 */
#include "support/ScriptedPort.h"

namespace zelny::testing {

ScriptedPort& ScriptedPort::expect(std::string expected, std::string reply) {
    script_.push_back({std::move(expected), std::move(reply)});
    return *this;
}

std::string ScriptedPort::written() const {
    std::string all;
    for (const auto& w : writes_)
        all += w.bytes;
    return all;
}

// The port number, baud rate and open count are recorded even when the open then fails, and
// busyOnOpen is checked before failOpen.
bool ScriptedPort::openDevice(int portNumber, int baudRate, int, int, char) {
    portNumber_ = portNumber;
    ++openCount_;
    baudRate_ = baudRate;
    if (busyOnOpen) {
        setOpenError(OpenBusy);
        showFailure("Blad(16) otwarcia portu /dev/scripted. Device or resource busy");
        return false;
    }
    if (failOpen) {
        setOpenError(OpenNoDevice);
        showFailure("Blad(2) otwarcia portu /dev/scripted. No such file or directory");
        return false;
    }
    // A successful open drops input and unanswered bytes left from before, so stale bytes do not
    // leak into the new session.
    input_.clear();
    unanswered_.clear();
    return true;
}

void ScriptedPort::answerPendingWrite() {
    if (unanswered_.empty()) return;
    // Everything written since the last read is compared as one unit: writes "A" then "B" are
    // matched against a step expecting "AB".
    std::string heard = std::move(unanswered_);
    unanswered_.clear();
    std::string reply;
    if (!script_.empty()) {
        Step step = std::move(script_.front());
        script_.pop_front();
        // On a mismatch the step is still used up and its reply is still sent, so one bad exchange
        // does not shift the rest of the script.
        if (step.expected != heard) mismatches_.push_back(heard);
        reply = std::move(step.reply);
    } else if (responder) {
        reply = responder(heard);
    } else {
        mismatches_.push_back(heard);
    }
    feed(reply);
}

SerialPort::Io ScriptedPort::readSome(std::uint8_t* buffer, std::size_t max) {
    if (failRead) return Io::failed(5, "Input/output error");
    answerPendingWrite();
    if (input_.empty()) {
        // Advancing the clock by IdleReadMs lets a caller's timeout loop move forward without real
        // waiting.
        clock_.advance(IdleReadMs);
        return Io::done(0);
    }
    std::size_t n = 0;
    while (n < max && !input_.empty()) {
        buffer[n++] = input_.front();
        input_.pop_front();
    }
    return Io::done(n);
}

SerialPort::Io ScriptedPort::writeSome(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Each write is stored with the clock time it happened at, so tests can check the timing
    // between sends.
    writes_.push_back({clock_.tick(), bytes});
    unanswered_ += bytes;
    return Io::done(size);
}

SerialPort::Io ScriptedPort::purgeInput() {
    input_.clear();
    return Io::done();
}

SerialPort::Io ScriptedPort::setControlLine(int line, bool on) {
    // Control line changes are timestamped the same way as writes.
    lineChanges_.push_back({clock_.tick(), line, on});
    return Io::done();
}

SerialPort::Io ScriptedPort::readModemStatus(ModemStatus& status) {
    status = {true, dsr, false, cd};
    return Io::done();
}

} // namespace zelny::testing
