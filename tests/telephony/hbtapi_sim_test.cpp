// The call-control layer on a real pseudo-terminal against zelny4-sim
// --modem: the call placed, a transmission through the handed-over port, the
// hang-up; a busy line; the far side hanging up.
#include "telephony/HbTAPI.h"

#include "common/Cp1250.h"
#include "engine/EngineRun.h"
#include "serial/PlatformPort.h"
#include "support/DocFixture.h"
#include "support/RecordingDisplay.h"
#include "support/RecordingReporter.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zelny {
namespace {

using namespace std::chrono_literals;
using namespace tapi;
using sim::testing::SimProcess;

// Each test gets its own folder, a one-group price file, and a THbTAPI whose only modem line is
// the simulator's slave path. Notifications are collected under the mutex and signalled through
// `changed`, so wait() can block until one arrives.
class HbTAPISimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Adding the pid keeps concurrent test processes apart; TearDown removes the folder.
        dir = std::filesystem::temp_directory_path() / ("zelny4-hbtapi-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The group named "Piwo" is what the transmission test later looks for in the simulator's
        // state file.
        std::ofstream(dir / "grupy.txt") << " 1,01, 0,00,     1.50,Piwo            ,\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void start(std::vector<std::string> simArguments) {
        // --state names the file that state() reads back after a transmission.
        simArguments.insert(simArguments.end(), {"--modem", "--dial-time", "200", "--state", (dir / "stan.txt").string()});
        sim = std::make_unique<SimProcess>(simArguments);
        ASSERT_FALSE(sim->slavePath().empty());
        ModemSettings modem;
        modem.id = 1;
        modem.name = "Symulator";
        modem.port = sim->slavePath();
        tapi = std::make_unique<THbTAPI>(
            [modem] { return std::vector<ModemSettings>{modem}; },
            [](PortReporter& reporter, const std::string& name) { return OpenPlatformPort(reporter, name, -1); },
            clock, [this](const LineNotification& n) {
                std::lock_guard lock(mutex);
                seen.push_back(n);
                changed.notify_all();
            });
        // Initialize must run before MakeCall.
        tapi->Initialize();
    }
    // Waits for the n-th notification.
    LineNotification wait(std::size_t n) {
        std::unique_lock lock(mutex);
        // Waits at most 10 s. On timeout it returns a default LineNotification, so the assertion
        // fails instead of hanging. n counts all notifications since start, not since the last
        // wait.
        changed.wait_for(lock, 10s, [&] { return seen.size() >= n; });
        return seen.size() >= n ? seen[n - 1] : LineNotification{};
    }
    std::string state() const { return test::readBytes(dir / "stan.txt"); }

    std::filesystem::path dir;
    SystemClock clock;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<THbTAPI> tapi;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<LineNotification> seen;
};

TEST_F(HbTAPISimTest, CallCarriesATransmissionAndHangsUp) {
    start({});
    tapi->MakeCall(0, "123", 0);
    ASSERT_EQ(wait(1), (LineNotification{kCallStateMessage, LINECALLSTATE_CONNECTED, 0}));
    // The handle exists only once the call is connected; it is passed to EngineRun as the port to
    // use.
    const int handle = tapi->CommHandle();
    EXPECT_EQ(tapi->PortName(), sim->slavePath());

    testing::RecordingDisplay display;
    Engine engine(&display, clock);
    engine.BeginSession();
    // While the port is marked in use, the layer's monitor leaves the engine's bytes on the line
    // alone; it is cleared as soon as the run ends.
    tapi->setPortInUse(true);
    const auto result = engine.EngineRun(
        "/LW /3 /P1 /B9600 /F\"" + (dir / "grupy.txt").string() + "\" /T01 /AABDE /XD", "@!PKABC!@", handle);
    tapi->setPortInUse(false);
    // The message is converted from CP1250 so the failure output is readable.
    EXPECT_EQ(result.code, 0) << fromCp1250(result.message);
    EXPECT_NE(state().find("Piwo"), std::string::npos);
    // The engine left the port open for the call.
    EXPECT_EQ(tapi->CommHandle(), handle);

    // Close hangs up the call and gives up the port.
    tapi->Close();
    EXPECT_FALSE(tapi->isOpen());
    // The modem is in command mode again: the next call is placed.
    tapi->MakeCall(0, "456", 0);
    // wait(2) means the second notification overall, because seen is never cleared.
    EXPECT_EQ(wait(2).first, LINECALLSTATE_CONNECTED);
}

TEST_F(HbTAPISimTest, BusyLine) {
    start({"--dial-result", "7"});
    tapi->MakeCall(0, "123", 0);
    // A busy line gives two notifications: BUSY with station mode, then DISCONNECTED with busy
    // mode.
    EXPECT_EQ(wait(1), (LineNotification{kCallStateMessage, LINECALLSTATE_BUSY, LINEBUSYMODE_STATION}));
    EXPECT_EQ(wait(2), (LineNotification{kCallStateMessage, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_BUSY}));
}

TEST_F(HbTAPISimTest, FarSideHangsUp) {
    start({"--hang-up-after", "500"});
    tapi->MakeCall(0, "123", 0);
    EXPECT_EQ(wait(1).first, LINECALLSTATE_CONNECTED);
    // The far side hanging up after connecting is reported as a normal disconnection.
    EXPECT_EQ(wait(2), (LineNotification{kCallStateMessage, LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL}));
}

TEST_F(HbTAPISimTest, PortHeldByAnotherProgramIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "an exclusive claim does not stop root";
    start({});
    testing::RecordingReporter reporter;
    // This port is opened first, so its claim on the terminal makes the layer's own open fail.
    auto other = OpenPlatformPort(reporter, sim->slavePath(), -1);
    ASSERT_TRUE(other->Open(0, 9600, 7, 2, 'O'));
    try {
        tapi->MakeCall(0, "123", 0);
        FAIL() << "the call was placed";
    } catch (const EHbTAPILineErr& e) {
        // The failure reaches the caller as LINEERR_CALLUNAVAIL, and the line stays closed.
        EXPECT_EQ(e.code(), LINEERR_CALLUNAVAIL);
    }
    EXPECT_FALSE(tapi->isOpen());
}

} // namespace
} // namespace zelny
