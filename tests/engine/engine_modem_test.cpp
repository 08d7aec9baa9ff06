// Engine runs that dial the register's modem before the transmission and hang
// up after it, against a scripted modem with a register behind it.
#include "common/Cp1250.h"
#include "docfile/FileIo.h"
#include "engine/EngineRun.h"
#include "engine/Modem.h"
#include "support/FakeClock.h"
#include "support/RecordingDisplay.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRegister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace zelny;
using namespace zelny::testing;

namespace {

// A modem in command mode answers AT commands; once connected it passes
// everything to the register until "+++" brings it back.
struct ModemWithRegister {
    ScriptedRegister reg;
    std::string initReply = "0\r";
    std::string dialReply = "1\r";
    bool online = false;
    std::vector<std::string> commands; // what the modem heard in command mode

    std::string operator()(const std::string& heard) {
        if (online) {
            if (heard == "+++") {
                online = false;
                return "0\r";
            }
            // An "AT\r" heard while online gets an empty reply and is not passed on to the
            // register.
            return heard == "AT\r" ? std::string() : reg(heard);
        }
        commands.push_back(heard);
        // rfind with position 0 is a prefix test, so every dial command ("ATDT...", "ATDP...")
        // lands here. The modem goes online only when Modem::DialError finds no error in the reply
        // code of dialReply.
        if (heard.rfind("ATD", 0) == 0) {
            online = Modem::DialError(Modem::ReplyCodeOf(dialReply)) == 0;
            return dialReply;
        }
        if (heard == "AT\r" || heard == "ATH\r") return "0\r";
        // Any other command, such as an initialisation string, gets initReply.
        return initReply;
    }
};

// Each EngineRun asks the factory for a port. Each port made forwards what it hears to the same
// ModemWithRegister. Because of that, the modem's online state carries over from one run to the
// next within a test.
struct EngineModemTest : ::testing::Test {
    FakeClock clock;
    RecordingDisplay display;
    ModemWithRegister line;
    std::shared_ptr<ScriptedPort> port;
    int portsMade = 0;
    // The factory ignores the port name and the integer argument. `port` keeps only the last port
    // made.
    Engine engine{&display, clock, [this](PortReporter& reporter, const std::string&, int) {
                      port = std::make_shared<ScriptedPort>(reporter, clock);
                      port->responder = [this](const std::string& heard) { return line(heard); };
                      ++portsMade;
                      return port;
                  }};

    // BeginSession comes first so that each run starts with a fresh session, including a second
    // run in the same test.
    EngineRunResult run(const std::string& parameters) {
        engine.BeginSession();
        return engine.EngineRun(parameters, "COM1");
    }
    bool shown(std::string_view text) const {
        return std::find(display.lines.begin(), display.lines.end(), text) != display.lines.end();
    }
    // /XD with the golden groups file is a send run. The path is built from the ZELNY_SOURCE
    // environment variable.
    static std::string sendParameters() {
        return "/LW /3 /P1 /B9600 /F\"" + std::string(std::getenv("ZELNY_SOURCE")) +
               "/tests/engine/golden/send_groups.txt\" /T01 /AABDE /XD";
    }
};

} // namespace

TEST_F(EngineModemTest, DialsSendsClosesAndHangsUp) {
    // The underscores in /K come back as spaces, and a "\r" is added ("ATZ E0 V0\r"). /DT123456
    // becomes "ATDT123456\r", and /H gives the final "ATH\r".
    const auto result = run(sendParameters() + " /DT123456 /KATZ_E0_V0 /H");
    EXPECT_EQ(result.code, 0) << fromCp1250(result.message);
    EXPECT_EQ(line.commands, (std::vector<std::string>{"ATZ E0 V0\r", "ATDT123456\r", "ATH\r"}));
    ASSERT_FALSE(line.reg.packets.empty());
    EXPECT_EQ(line.reg.packets.front(), "/10-00/");
    EXPECT_EQ(line.reg.packets.back(), "/99-00/");
    // The banner and three empty lines come before the dialling.
    const auto dialling = std::find(display.lines.begin(), display.lines.end(), "Inicjuje modem...");
    // At least four lines must come before the dialling line, because the banner is read at
    // dialling - 4.
    ASSERT_GE(dialling - display.lines.begin(), 6);
    EXPECT_EQ(std::vector<std::string>(dialling - 3, dialling), (std::vector<std::string>(3, "")));
    EXPECT_EQ(*(dialling - 4), " " + std::string(78, '='));
    EXPECT_TRUE(shown("Dzwonie do 123456..."));
    EXPECT_TRUE(shown("Polaczony"));
    EXPECT_TRUE(shown("Rozlaczony"));
    EXPECT_EQ(display.lines.back(), "KONIEC.");
    // Dialling, the transmission and the hang-up all share one port.
    EXPECT_EQ(portsMade, 1);
    EXPECT_FALSE(port->isOpen());
    EXPECT_EQ(port->lastBaudRate(), 9600); // the hang-up talks to the modem at its own speed
}

TEST_F(EngineModemTest, DialOnlyAndHangUpOnlyRuns) {
    // Without /K the engine sends its own initialisation string. Without /H nothing hangs up, so
    // the modem is left online.
    EXPECT_EQ(run("/P1 /DP98765").code, 0);
    EXPECT_EQ(line.commands, (std::vector<std::string>{"ATE0 V0 &D0 \\N5 &K3\r", "ATDP98765\r"}));
    EXPECT_TRUE(line.online);

    // The modem is still online from the first run. The second run's "+++" is heard in online
    // mode, so it is not recorded: it only drops the modem to command mode. After that, "ATH\r" is
    // the only command seen.
    line.commands.clear();
    EXPECT_EQ(run("/P1 /H").code, 0);
    EXPECT_EQ(line.commands, (std::vector<std::string>{"ATH\r"}));
    EXPECT_FALSE(line.online);
    EXPECT_TRUE(line.reg.packets.empty());
}

TEST_F(EngineModemTest, BusyLineEndsTheRunBeforeAnyTransmission) {
    // A reply of "7\r" makes DialError non-zero, so the modem stays offline. The run's code,
    // 12295, is 0x3007, whose text is checked below.
    line.dialReply = "7\r";
    const auto result = run(sendParameters() + " /DT123456 /H");
    EXPECT_EQ(result.code, 12295);
    EXPECT_EQ(fromCp1250(result.message), "Modem: linia zajęta - spróbuj później");
    EXPECT_TRUE(line.reg.packets.empty());
    // Hung up by the dialling itself, once: the run's /H does not come again.
    EXPECT_EQ(std::count(line.commands.begin(), line.commands.end(), "ATH\r"), 1);
    // Even a run that fails while dialling ends with the closing line.
    EXPECT_EQ(display.lines.back(), "KONIEC.");
}

TEST_F(EngineModemTest, FailedTransmissionKeepsTheCallUp) {
    line.reg.refuseRead = true; // the register refuses, the closing session reports it
    line.reg.status = "0110";
    // The file name includes the process id, so that parallel test processes do not collide.
    const auto file = std::filesystem::temp_directory_path() / ("zelny-modem-" + std::to_string(zelny::currentProcessId()));
    const auto result = run("/LW /3 /P1 /B9600 /F\"" + file.string() + "\" /T01 /AABDE /XU /DT123456 /H");
    std::filesystem::remove(file);
    // The closing session's status 0x0110 becomes the run's result. No "ATH\r" is sent, so the
    // modem stays online.
    EXPECT_EQ(result.code, 0x0110);
    EXPECT_EQ(std::count(line.commands.begin(), line.commands.end(), "ATH\r"), 0);
    EXPECT_TRUE(line.online);
}

TEST_F(EngineModemTest, QuietRunStillShowsTheDiallingBanner) {
    // /Q hides the banner in ordinary runs (see engine_run_test), but not around the dialling.
    EXPECT_EQ(run("/P1 /Q /DT123456").code, 0);
    EXPECT_TRUE(shown(" " + std::string(78, '=')));
    EXPECT_TRUE(shown("Polaczony"));
}
