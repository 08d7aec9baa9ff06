// The real engine dialling zelny4-sim --modem on a pseudo-terminal: the call,
// the transmission through it and the hang-up, or a busy line.
#include "support/SimProcess.h"
#include "common/Cp1250.h"
#include "engine/EngineRun.h"
#include "serial/Clock.h"
#include "support/DocFixture.h"
#include "support/RecordingDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zelny::sim::testing {
namespace {

using namespace std::chrono_literals;
using zelny::testing::RecordingDisplay;

// Each test gets its own directory, named by process id and test name, holding a one-line group
// file that the engine sends.
class SimModemTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zelny4-sim-modem-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "grupy.txt") << " 1,01, 0,00,     1.50,Piwo            ,\n";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // A fresh Engine runs one session per call. The fixed switches send grupy.txt to table 01
    // through the given port, and the tail adds the dial and hang-up switches.
    EngineRunResult send(const std::string& port, const std::string& tail) {
        Engine engine(&display, clock);
        engine.BeginSession();
        return engine.EngineRun(
            "/LW /3 /P1 /B19200 /F\"" + (dir / "grupy.txt").string() + "\" /T01 /AABDE /XD " + tail, port);
    }
    // A line counts only if the display recorded exactly that text.
    bool shown(std::string_view line) const {
        return std::find(display.lines.begin(), display.lines.end(), line) != display.lines.end();
    }
    // stan.txt is where the simulator's --state option is pointed in these tests.
    std::string state() const { return test::readBytes(dir / "stan.txt"); }

    std::filesystem::path dir;
    SystemClock clock;
    RecordingDisplay display;
};

TEST_F(SimModemTest, DialSendAndHangUp) {
    SimProcess sim({"--modem", "--dial-time", "300", "--state", (dir / "stan.txt").string(), "--once"});
    ASSERT_FALSE(sim.slavePath().empty());
    // The engine dials 123456 through the simulator's pseudo-terminal and hangs up at the end.
    const auto result = send(sim.slavePath(), "/DT123456 /H");
    EXPECT_EQ(result.code, 0) << fromCp1250(result.message);
    EXPECT_TRUE(shown("Dzwonie do 123456..."));
    EXPECT_TRUE(shown("Polaczony"));
    EXPECT_TRUE(shown("Rozlaczony"));
    // The register behind the modem took the group; the hang-up ended its run.
    EXPECT_NE(state().find("Piwo"), std::string::npos) << state();
    // With --once the simulator must exit on its own with status 0 after the call.
    EXPECT_EQ(sim.waitForExit(10s), 0);
}

TEST_F(SimModemTest, BusyLineSendsNothing) {
    SimProcess sim(
        {"--modem", "--dial-time", "300", "--dial-result", "7", "--state", (dir / "stan.txt").string()});
    ASSERT_FALSE(sim.slavePath().empty());
    const auto result = send(sim.slavePath(), "/DT123456 /H");
    // The busy line fails the run with code 12295 and this message, and the register's state file
    // never gets the group.
    EXPECT_EQ(result.code, 12295);
    EXPECT_EQ(fromCp1250(result.message), "Modem: linia zajęta - spróbuj później");
    EXPECT_TRUE(shown("Rozlaczony"));
    EXPECT_EQ(state().find("Piwo"), std::string::npos);
    // Without --once the simulator keeps running and is stopped here.
    EXPECT_EQ(sim.terminate(), 0);
}

TEST(SimModemOptions, DialOptionsNeedTheModem) {
    for (const char* option : {"--dial-result", "--dial-time"}) {
        // Either dial option without --modem exits with status 2 and names the missing --modem
        // option.
        const auto [status, errors] = runProgram(simProgram(), {option, "7"});
        EXPECT_EQ(status, 2);
        EXPECT_NE(errors.find(std::string("Opcja ") + option + " wymaga opcji --modem"), std::string::npos)
            << errors;
    }
    // With --modem, a dial result of 100 is still rejected with status 2.
    EXPECT_EQ(runProgram(simProgram(), {"--modem", "--dial-result", "100"}).first, 2);
}

} // namespace
} // namespace zelny::sim::testing
