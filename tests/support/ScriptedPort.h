#pragma once
// A serial port that plays a register from a script. What the PC writes is
// gathered; when the PC next reads, the script hears it and answers. A read
// that finds nothing costs the port's idle read time on the fake clock.
#include "serial/SerialPort.h"
#include "support/FakeClock.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelny::testing {

class ScriptedPort final : public SerialPort {
public:
    // What an idle read of 250 bytes waits before it gives up (100 ms + 1 ms a byte).
    static constexpr std::uint32_t IdleReadMs = 350;

    struct Write {
        std::uint32_t tick; // when the PC wrote it
        std::string bytes;
    };
    struct LineChange {
        std::uint32_t tick;
        int line;
        bool on;
    };

    ScriptedPort(PortReporter& reporter, FakeClock& clock) : SerialPort(reporter), clock_(clock) {}

    // The next thing the PC writes (everything it writes until it reads again)
    // must be `expected`; the register then answers `reply` ("" = silence).
    ScriptedPort& expect(std::string expected, std::string reply);
    // Bytes the register sends without being asked (available at once).
    void feed(std::string bytes) { input_.insert(input_.end(), bytes.begin(), bytes.end()); }
    // Answers anything not covered by expect(): gets what was written, returns the reply.
    std::function<std::string(const std::string&)> responder;

    bool dsr = true;
    bool cd = false;
    bool failOpen = false;
    bool busyOnOpen = false; // another program holds the device
    int handle = 42;         // the descriptor it stands for
    bool failRead = false;

    const std::vector<Write>& writes() const { return writes_; }
    const std::vector<LineChange>& lineChanges() const { return lineChanges_; }
    // Everything written, as one string.
    std::string written() const;
    // Expectations not yet met, and writes that did not match one.
    std::size_t pendingExpectations() const { return script_.size(); }
    const std::vector<std::string>& mismatches() const { return mismatches_; }
    int openCount() const { return openCount_; }
    int closeCount() const { return closeCount_; }
    int lastBaudRate() const { return baudRate_; }
    int lastPortNumber() const { return portNumber_; }
    int nativeHandle() const override { return isOpen() ? handle : -1; }

protected:
    bool openDevice(int portNumber, int baudRate, int dataBits, int stopBits, char parity) override;
    void closeDevice() override { ++closeCount_; }
    Io readSome(std::uint8_t* buffer, std::size_t max) override;
    Io writeSome(const std::uint8_t* data, std::size_t size) override;
    Io waitTransmitEmpty() override { return Io::done(); }
    Io purgeInput() override;
    Io setControlLine(int line, bool on) override;
    Io readModemStatus(ModemStatus& status) override;

private:
    void answerPendingWrite();

    struct Step {
        std::string expected;
        std::string reply;
    };
    FakeClock& clock_;
    std::deque<Step> script_;
    std::deque<std::uint8_t> input_;
    std::string unanswered_;
    std::vector<Write> writes_;
    std::vector<LineChange> lineChanges_;
    std::vector<std::string> mismatches_;
    int openCount_ = 0;
    int closeCount_ = 0;
    int baudRate_ = 0;
    int portNumber_ = 0;
};

} // namespace zelny::testing
