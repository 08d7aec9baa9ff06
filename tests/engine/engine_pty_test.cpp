// The real engine, port and clock against a minimal register on a
// pseudo-terminal: the POSIX line, the purge after each packet and the link's
// timing working together.
#include "engine/EngineRun.h"
#include "engine/Packet.h"
#include "serial/Clock.h"
#include "support/RecordingDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

using namespace zelny;
using namespace zelny::testing;

namespace {

// Acknowledges everything and answers the closing session with status 0000.
class PtyRegister {
public:
    // slave_ is set only when opening, granting and unlocking all succeed. Otherwise it stays
    // empty, and the test's first assertion stops.
    PtyRegister() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = ptsname(master_);
        thread_ = std::thread([this] { serve(); });
    }
    // stop_ is checked on each pass of serve. The 50 ms poll timeout bounds how long join waits.
    // The master is closed only after the thread has ended.
    ~PtyRegister() {
        stop_ = true;
        thread_.join();
        close(master_);
    }
    const std::string& slavePath() const { return slave_; }
    // The packets' payloads received so far; the register's thread adds to them.
    std::vector<std::string> payloads() const {
        // A copy is returned under the lock, because serve appends from its own thread.
        const std::lock_guard<std::mutex> lock(payloadsLock_);
        return payloads_;
    }
    void clearPayloads() {
        const std::lock_guard<std::mutex> lock(payloadsLock_);
        payloads_.clear();
    }

private:
    // The (void)! discards write's result.
    void answer(const std::string& bytes) {
        // A register answers once the packet has crossed the line.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        (void)!write(master_, bytes.data(), bytes.size());
    }
    // Bytes accumulate in `pending`, and the inner loop consumes as many complete messages as are
    // present. It breaks when a message is incomplete, and the next read completes it. Once the
    // PC's "/99-00/" packet is acknowledged, the closing reply runs in order: the PC's EOT gets
    // ENQ, the PC's ACK gets a status block of "00000000", and the next ACK gets EOT, which ends
    // the closing.
    void serve() {
        std::string pending;
        bool closing = false, statusSent = false;
        while (!stop_) {
            pollfd pfd{master_, POLLIN, 0};
            // A timeout or error just loops, so stop_ is seen at least every 50 ms.
            if (poll(&pfd, 1, 50) <= 0) continue;
            if (!(pfd.revents & POLLIN)) {
                // Nobody holds the line open between sessions: the master
                // reports a hang-up until the PC opens it again.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            char buf[512];
            const ssize_t n = read(master_, buf, sizeof buf);
            // A failed or empty read is skipped. The next poll tries again.
            if (n <= 0) continue;
            pending.append(buf, static_cast<std::size_t>(n));
            for (;;) {
                // The opening starts with three EOTs and is acknowledged only once its ENQ has
                // arrived.
                if (pending.rfind("\x04\x04\x04", 0) == 0) {
                    const auto enq = pending.find('\x05');
                    if (enq == std::string::npos) break;
                    pending.erase(0, enq + 1);
                    answer("\x06");
                } else if (!pending.empty() && pending[0] == packet::kStx) {
                    const auto cr = pending.find('\r');
                    if (cr == std::string::npos) break;
                    // The payload leaves out the STX and the sequence digit in front, and the two
                    // bytes before the CR. For an 11-byte packet with the CR at index 10, that is
                    // 6 characters from index 2.
                    const std::string payload = pending.substr(2, cr - 4);
                    {
                        const std::lock_guard<std::mutex> lock(payloadsLock_);
                        payloads_.push_back(payload);
                    }
                    // Every packet resets statusSent. Only "/99-00/" arms the closing reply.
                    closing = payload == "/99-00/";
                    statusSent = false;
                    pending.erase(0, cr + 1);
                    answer("\x06");
                } else if (!pending.empty() && pending[0] == packet::kEot) {
                    pending.erase(0, 1);
                    // The PC's EOT hands the line to the register. Outside the closing, or once
                    // the status has gone, it needs no reply.
                    if (closing && !statusSent) answer("\x05");
                } else if (!pending.empty() && pending[0] == packet::kAck) {
                    pending.erase(0, 1);
                    if (closing && !statusSent) {
                        statusSent = true;
                        answer(std::string(1, packet::kStx) + packet::framedBlock('0', "00000000"));
                    } else if (closing) {
                        answer("\x04");
                        closing = false;
                    }
                } else if (!pending.empty()) {
                    // Unknown bytes are dropped one at a time, so parsing can find the next
                    // message start again.
                    pending.erase(0, 1);
                } else {
                    break;
                }
            }
        }
    }

    // The master descriptor is -1 until posix_openpt succeeds.
    int master_ = -1;
    std::string slave_;
    mutable std::mutex payloadsLock_;
    std::vector<std::string> payloads_;
    // stop_ is atomic because the destructor writes it while serve reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

TEST(EnginePty, SendRunAndClosingSessionOverAPseudoTerminal) {
    PtyRegister reg;
    ASSERT_FALSE(reg.slavePath().empty());
    SystemClock clock;
    RecordingDisplay display;
    // The two-argument Engine opens a real serial port at the path it is given, here the
    // pseudo-terminal's slave.
    Engine engine(&display, clock);
    const std::string groups =
        std::string(std::getenv("ZELNY_SOURCE")) + "/tests/engine/golden/send_groups.txt";
    for (int run = 0; run < 2; ++run) { // the line opens again after a run
        // Only the last run's payloads are kept for the checks below.
        reg.clearPayloads();
        engine.BeginSession();
        const auto result =
            engine.EngineRun("/LW /3 /P1 /B19200 /F\"" + groups + "\" /T01 /AABDE /XD", reg.slavePath());
        EXPECT_EQ(result.code, 0) << result.message;
    }
    const std::vector<std::string> payloads = reg.payloads();
    // There must be at least three payloads: the opening command, the data and the closing.
    ASSERT_GE(payloads.size(), 3u);
    EXPECT_EQ(payloads.front(), "/10-00/");
    EXPECT_EQ(payloads.back(), "/99-00/");
}
