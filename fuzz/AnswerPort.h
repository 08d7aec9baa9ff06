#pragma once
// A serial port whose far end answers from fuzz input, on a clock that moves
// only when the code under test waits. Shared by the link and modem targets.
#include "serial/Clock.h"
#include "serial/PortReporter.h"
#include "serial/SerialPort.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

namespace zelny::fuzzing {

class FakeClock final : public Clock {
public:
    std::uint32_t tick() override { return now; }
    void sleep(std::uint32_t ms) override { now += ms; }
    std::uint32_t now = 0x7FFFF000u; // near the signed wrap-around
};

class NullReporter final : public PortReporter {
public:
    void showLine(std::string_view) override {}
    void showEvent(int) override {}
};

// Splits the input at every 0xFF byte into answers; each time the PC has
// written and reads again, the next answer arrives. When `stopWhenIdle` is
// given, the user presses stop after a long silence, so a wait that has no
// end of its own still ends.
inline std::deque<std::string> splitAnswers(const std::uint8_t* data, std::size_t size) {
    std::deque<std::string> answers(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF)
            answers.emplace_back();
        else
            answers.back() += static_cast<char>(data[i]);
    }
    return answers;
}

class AnswerPort final : public SerialPort {
public:
    AnswerPort(PortReporter& reporter, FakeClock& clock, std::deque<std::string> answers,
               std::atomic<bool>* stopWhenIdle = nullptr)
        : SerialPort(reporter), clock_(clock), answers_(std::move(answers)), stop_(stopWhenIdle) {}

protected:
    bool openDevice(int, int, int, int, char) override { return true; }
    void closeDevice() override {}
    Io readSome(std::uint8_t* buffer, std::size_t max) override {
        if (++reads_ > 1000000) std::abort(); // a wait that never ends
        if (written_ && input_.empty() && !answers_.empty()) {
            input_ = std::move(answers_.front());
            answers_.pop_front();
            written_ = false;
        }
        if (input_.empty()) {
            if (stop_ && ++idleReads_ > 100) *stop_ = true;
            clock_.now += 350;
            return Io::done(0);
        }
        idleReads_ = 0;
        const std::size_t n = std::min(max, input_.size());
        input_.copy(reinterpret_cast<char*>(buffer), n);
        input_.erase(0, n);
        return Io::done(n);
    }
    Io writeSome(const std::uint8_t*, std::size_t size) override {
        written_ = true;
        return Io::done(size);
    }
    Io waitTransmitEmpty() override { return Io::done(); }
    Io purgeInput() override { return Io::done(); }
    Io setControlLine(int, bool) override { return Io::done(); }
    Io readModemStatus(ModemStatus& status) override {
        status = {true, true, false, false};
        return Io::done();
    }

private:
    FakeClock& clock_;
    std::deque<std::string> answers_;
    std::string input_;
    bool written_ = false;
    long reads_ = 0;
    int idleReads_ = 0;
    std::atomic<bool>* stop_;
};

} // namespace zelny::fuzzing
