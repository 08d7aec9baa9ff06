// The modem commands fed with whatever a modem might answer. The input is
// split at every 0xFF byte into answers; each time the PC has written and
// reads again, the next answer arrives. The first byte picks dialling or
// hanging up and the initialisation command. When nothing has come for a
// while the user presses stop, so a dial that never gets its reply still ends.
#include "link/Modem.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

using namespace zelny;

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

class AnswerPort final : public SerialPort {
public:
    AnswerPort(PortReporter& reporter, FakeClock& clock, std::deque<std::string> answers,
               std::atomic<bool>& stop)
        : SerialPort(reporter), clock_(clock), answers_(std::move(answers)), stop_(stop) {}
    long reads = 0;

protected:
    bool openDevice(int, int, int, int, char) override { return true; }
    void closeDevice() override {}
    Io readSome(std::uint8_t* buffer, std::size_t max) override {
        if (++reads > 1000000) std::abort(); // a wait that never ends
        if (written_ && input_.empty() && !answers_.empty()) {
            input_ = std::move(answers_.front());
            answers_.pop_front();
            written_ = false;
        }
        if (input_.empty()) {
            // Nothing more will come: the user gives up after a while.
            if (++idleReads_ > 100) stop_ = true;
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
    int idleReads_ = 0;
    std::atomic<bool>& stop_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::deque<std::string> answers(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF)
            answers.emplace_back();
        else
            answers.back() += static_cast<char>(data[i]);
    }
    FakeClock clock;
    NullReporter reporter;
    EngineOutput output;
    ErrorRecord errors(output);
    std::atomic<bool> stop{false};
    AnswerPort port(reporter, clock, std::move(answers), stop);
    PortInterface line(port, clock);
    Modem modem(line, errors, output, stop);
    if (data[0] & 2) modem.SetInitCommand(Modem::InitCommandFromSwitch("ATZ_E0_V0"));
    if (data[0] & 1)
        modem.ModemHangUp(1);
    else
        modem.ModemDial(1, "T123456");
    if (port.isOpen()) std::abort(); // every path closes the port
    return 0;
}
