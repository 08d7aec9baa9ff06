// The link state machines fed with whatever the register might say. The input
// is split at every 0xFF byte into answers; each time the PC has written and
// reads again, the next answer arrives. The first byte picks the link and the
// session. The run must end (no endless loop) and never touch memory it
// should not.
#include "engine/Switches.h"
#include "engine/TableTransfer.h"
#include "link/ClosingSession.h"
#include "link/Link.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>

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

// A port whose far end answers from the fuzz input.
class AnswerPort final : public SerialPort {
public:
    AnswerPort(PortReporter& reporter, FakeClock& clock, std::deque<std::string> answers)
        : SerialPort(reporter), clock_(clock), answers_(std::move(answers)) {}

protected:
    bool openDevice(int, int, int, int, char) override { return true; }
    void closeDevice() override {}
    Io readSome(std::uint8_t* buffer, std::size_t max) override {
        if (written_ && input_.empty() && !answers_.empty()) {
            input_ = std::move(answers_.front());
            answers_.pop_front();
            written_ = false;
        }
        if (input_.empty()) {
            clock_.now += 350;
            return Io::done(0);
        }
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
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file =
        (std::filesystem::temp_directory_path() / ("zelny-fuzz-link-" + std::to_string(getpid()) + ".txt"))
            .string();
    if (size == 0) return 0;
    const int kind = data[0] % 3;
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
    AnswerPort port(reporter, clock, std::move(answers));
    PortInterface line(port, clock);
    SwitchSet switches;
    switches.ParseSwitches("/F\"" + file + "\" /T01 /AABDEIJ /XU");

    ClosingSession closing(errors, output);
    ReadSession reading(errors, output);
    ProtocolObject& session = kind == 1 ? static_cast<ProtocolObject&>(reading) : closing;
    SendingLink sending(line, errors, output);
    ReceivingLink receiving(line, errors, output);
    Link& link = kind == 2 ? static_cast<Link&>(sending) : receiving;

    if (session.Setup(1, switches) && link.LinkOpen(1, &session, 19200)) {
        // Every step reads or waits, and every wait runs a timer down: a link
        // that is still going after this many steps is stuck.
        for (int steps = 0; !link.LinkFinished(); ++steps) {
            if (steps > 200000) std::abort();
            link.LinkStep();
        }
    }
    link.LinkClose();
    session.Destroy();
    std::filesystem::remove(file);
    return 0;
}
