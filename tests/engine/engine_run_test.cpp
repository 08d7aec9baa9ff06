// Whole engine runs against a scripted register and a fake clock.
#include "common/Cp1250.h"
#include "engine/EngineErrors.h"
#include "engine/EngineRun.h"
#include "support/FakeClock.h"
#include "support/RecordingDisplay.h"
#include "support/ScriptedPort.h"
#include "support/ScriptedRegister.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace zelny;
using namespace zelny::testing;

namespace {

// Each run's port replies through reg, unless `silent` makes every reply empty. stopOnFirstAnswer
// sets StopRequested inside the first exchange, before reg's reply is returned.
struct EngineRunTest : ::testing::Test {
    FakeClock clock;
    RecordingDisplay display;
    ScriptedRegister reg;
    std::shared_ptr<ScriptedPort> port; // the port of the last run
    bool silent = false;
    bool stopOnFirstAnswer = false; // the user presses the button as the register answers
    int portsMade = 0;
    std::string portNameSeen;
    // The lambda refers to `engine` from inside its own initialiser. This works because the
    // factory is only called later, during EngineRun.
    Engine engine{&display, clock, [this](PortReporter& reporter, const std::string& name, int) {
                      auto made = std::make_shared<ScriptedPort>(reporter, clock);
                      made->responder = [this](const std::string& heard) {
                          if (stopOnFirstAnswer) engine.StopRequested = true;
                          return silent ? std::string() : reg(heard);
                      };
                      port = made;
                      ++portsMade;
                      portNameSeen = name;
                      return made;
                  }};
    // Each process gets its own file, and TearDown removes it.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("zelny-run-" + std::to_string(::getpid()) + ".txt");

    void TearDown() override { std::filesystem::remove(file); }

    EngineRunResult run(const std::string& parameters) {
        engine.BeginSession();
        return engine.EngineRun(parameters, "COM1");
    }
    bool shown(std::string_view line) const {
        return std::find(display.lines.begin(), display.lines.end(), line) != display.lines.end();
    }
    // /XU reads from the register into `file`, with the same /L, /3, /T and /A as the send runs.
    std::string readParameters() const {
        return "/LW /3 /P1 /B9600 /F\"" + file.string() + "\" /T01 /AABDE /XU";
    }
};

} // namespace

TEST_F(EngineRunTest, WithoutSwitchesOnlyTheBannerIsShown) {
    // Neither an empty string, a word without a slash, nor /? with or without other switches leads
    // to a transmission.
    for (const char* parameters : {"", "kasa", "/?", "/P1 /XU /?"}) {
        SCOPED_TRACE(parameters);
        // The display is reset so that each case counts only its own five lines. portsMade is not
        // reset, so it must stay 0 across all four cases.
        display = RecordingDisplay();
        const auto result = run(parameters);
        EXPECT_EQ(result.code, 0);
        EXPECT_TRUE(result.message.empty());
        ASSERT_EQ(display.lines.size(), 5u);
        EXPECT_EQ(display.lines[0], " " + std::string(78, '='));
        EXPECT_EQ(display.lines[1].rfind(" >> ZSH2XX ver. 1.78w", 0), 0u);
        EXPECT_EQ(display.lines[3], " Kompilacja   16:11   5/ 8/2001 (Niedziela)");
        EXPECT_EQ(display.lines[4], "KONIEC.");
        EXPECT_EQ(portsMade, 0);
    }
}

TEST_F(EngineRunTest, FailedValidationOpensNoPort) {
    // The missing /P gives 4608, which is 0x1200. It is announced in hex as "1200". The message
    // comes back in CP1250, so the expectations are converted to it.
    const auto result = run("/LW /B9600 /XU");
    EXPECT_EQ(result.code, 4608);
    EXPECT_EQ(result.message, toCp1250("Brak obowiązkowego parametru /P"));
    EXPECT_TRUE(shown(toCp1250("-= 1200 Brak obowiązkowego parametru /P =-")));
    EXPECT_TRUE(shown(" Kompilacja   16:11   5/ 8/2001 (Niedziela)"));
    EXPECT_EQ(display.lines.back(), "KONIEC.");
    EXPECT_EQ(portsMade, 0);
    EXPECT_FALSE(engine.SessionActive);
    EXPECT_EQ(display.statuses.back(), "KONIEC");
    // Only the last four history entries are compared.
    EXPECT_EQ(std::vector<int>(display.history.end() - 4, display.history.end()),
              (std::vector<int>{32, 38, 38, 32}));
}

TEST_F(EngineRunTest, BadPhoneAndReportJobsAreRefusedBeforeAnythingIsSent) {
    // Both phone forms are refused with 4889 (0x1319, the /D text in errors_test). /XJ gets 39321
    // (0x9999) and a line of its own. No port is made for any of the three runs.
    EXPECT_EQ(run("/P1 /D123 /XU").code, 4889);
    EXPECT_EQ(run("/P1 /DX12345 /H").code, 4889);
    const auto job = run("/P1 /XJ /J1 /DT123456");
    EXPECT_EQ(job.code, 39321);
    EXPECT_TRUE(shown(toCp1250("Zdalne wywołanie raportu (/XJ) nie jest dostępne w tej wersji.")));
    EXPECT_EQ(portsMade, 0);
}

TEST_F(EngineRunTest, ReadSessionRefusedWithEotEndsWithTheClosingStatus) {
    // The refusal first records 8192 (0x2000, announced as "2000"). The closing status 0x0110 then
    // replaces it, along with its message.
    reg.refuseRead = true;
    reg.status = "0110";
    const auto result = run(readParameters());
    EXPECT_EQ(result.code, 0x0110);
    EXPECT_EQ(result.message, toCp1250("ECR: Undefined file (nieprawidłowy parametr /T)"));
    EXPECT_TRUE(shown(toCp1250("-= 2000 Błąd zgłoszony przez kasę =-")));
    // Exactly two packets are sent: the read command and the closing "/99-00/".
    ASSERT_EQ(reg.packets.size(), 2u);
    EXPECT_EQ(reg.packets[1], "/99-00/");
    EXPECT_EQ(portNameSeen, "COM1");
    EXPECT_EQ(display.statuses.front(), toCp1250(" Transmisja - Czytanie danych - proszę czekać..."));
}

TEST_F(EngineRunTest, RefusalStandsWhenTheClosingStatusIsZero) {
    reg.refuseRead = true;
    // The closing status is zero, so the refusal's 8192 (0x2000) stays as the result.
    const auto result = run(readParameters());
    EXPECT_EQ(result.code, 8192);
}

TEST_F(EngineRunTest, FailedClosingAttemptsAreRepeatedAndTheRefusalStands) {
    reg.refuseRead = true;
    // The three unanswered "/99-00/" packets fail the first attempt, which announces "2300". The
    // repeated attempt is answered, making four closing packets in all, and the refusal stands.
    reg.unansweredClosings = 3; // the whole first attempt goes unanswered
    const auto result = run(readParameters());
    EXPECT_EQ(result.code, 8192);
    EXPECT_EQ(std::count(reg.packets.begin(), reg.packets.end(), "/99-00/"), 4);
    EXPECT_TRUE(shown(toCp1250("-= 2300 Błąd transmisji =-")));
}

TEST_F(EngineRunTest, FourFailedClosingAttemptsEndTheRun) {
    // Twelve unanswered closing packets are four attempts of three. After them the run ends with
    // 8960 (0x2300) in place of the refusal.
    reg.unansweredClosings = 12;
    reg.blocks = {};
    reg.refuseRead = true;
    const auto result = run(readParameters());
    EXPECT_EQ(result.code, 8960);
    EXPECT_EQ(std::count(reg.packets.begin(), reg.packets.end(), "/99-00/"), 12);
}

TEST_F(EngineRunTest, SilentRegisterEndsWith4098AndNoClosingSession) {
    // 4098 is 0x1002. Only the three opening packets go out.
    silent = true;
    const auto result = run(readParameters());
    EXPECT_EQ(result.code, 4098);
    EXPECT_EQ(result.message, toCp1250("Kasa nie odpowiada (zły numer, kasa zajęta lub w trybie paragonu)"));
    EXPECT_EQ(port->writes().size(), 3u); // three opening packets, no closing session
}

TEST_F(EngineRunTest, StopRequestEndsWith65521WithoutClosingSession) {
    // 65521 is 0xFFF1. The port is closed, and the session is no longer active.
    stopOnFirstAnswer = true;
    const auto result = run(readParameters());
    EXPECT_EQ(result.code, 65521);
    EXPECT_EQ(result.message, toCp1250("Transmisja przerwana przez użytkownika"));
    EXPECT_TRUE(reg.packets.empty()); // stopped before the command went out
    EXPECT_FALSE(port->isOpen());
    EXPECT_FALSE(engine.SessionActive);
}

TEST_F(EngineRunTest, BeginSessionClearsAnEarlierStopRequest) {
    engine.StopRequested = true;
    engine.BeginSession();
    EXPECT_FALSE(engine.StopRequested);
    EXPECT_TRUE(engine.SessionActive);
    EXPECT_EQ(display.resets, 1);
}

namespace {

// Each pair of hex digits becomes one byte, so "0A41" gives the bytes 0x0A and 0x41. A trailing
// odd digit is ignored, because i + 1 must stay below the size.
std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

} // namespace

TEST_F(EngineRunTest, SendRunDeliversEveryPacketThenClosesWithStatusZero) {
    const std::string source = std::getenv("ZELNY_SOURCE");
    const std::string groups = source + "/tests/engine/golden/send_groups.txt";
    // Each line of the golden file holds one stretch of bytes in hex. The stretches are joined in
    // order.
    std::ifstream golden(source + "/tests/engine/golden/send_groups.packets");
    std::string expected;
    for (std::string hex; std::getline(golden, hex);)
        expected += fromHex(hex);

    const auto result = run("/LW /3 /P1 /B9600 /F\"" + groups + "\" /T01 /AABDE /XD");
    EXPECT_EQ(result.code, 0);
    EXPECT_TRUE(result.message.empty());
    // The session's packets exactly as the transfer builds them, then the
    // closing session's own opening and "/99-00/".
    const std::string written = port->written();
    // Only the prefix is compared. The closing session's own packets follow it.
    ASSERT_EQ(written.substr(0, expected.size()), expected);
    ASSERT_FALSE(reg.packets.empty());
    EXPECT_EQ(reg.packets.front(), "/10-00/");
    EXPECT_EQ(reg.packets.back(), "/99-00/");
    EXPECT_EQ(display.statuses.front(), toCp1250(" Transmisja - Wysyłanie danych - proszę czekać..."));
    EXPECT_EQ(display.statuses.back(), "KONIEC");
    EXPECT_EQ(display.lines.back(), "KONIEC.");
    EXPECT_FALSE(port->isOpen());
}

TEST_F(EngineRunTest, QuietRunShowsNoBannerStatusOrErrorLine) {
    silent = true;
    // With /Q the engine shows only "KONIEC." and "KONIEC" as statuses, and no error line.
    const auto result = run(readParameters() + " /Q");
    EXPECT_EQ(result.code, 4098);
    EXPECT_FALSE(shown(" " + std::string(78, '=')));
    EXPECT_FALSE(
        shown(toCp1250("-= 1002 Kasa nie odpowiada (zły numer, kasa zajęta lub w trybie paragonu) =-")));
    EXPECT_EQ(display.statuses, (std::vector<std::string>{"KONIEC.", "KONIEC"}));
}

TEST_F(EngineRunTest, NoClosingSessionWithStar) {
    reg.refuseRead = true; // a refusal would otherwise be followed by a closing session
    const auto result = run(readParameters() + " /*");
    EXPECT_EQ(result.code, 8192);
    ASSERT_EQ(reg.packets.size(), 1u);
    EXPECT_EQ(reg.packets[0].rfind("/20-00/01/", 0), 0u);
}

TEST_F(EngineRunTest, ReadRunWritesTheRegistersRecordsAndClosesWithStatusZero) {
    std::string header = "/HDR1/"
                         "01"
                         "00"
                         "0005"
                         "00"
                         "0000"
                         "0101"
                         "01030004100000000A0A";
    // The header is padded with '0' to 56 characters.
    header += std::string(56 - header.size(), '0');
    const std::string record = "01"
                               "010000"
                               "00000150"
                               "5069776F202020202020202020202020"
                               "00000123456D"
                               "0001500D"
                               "000000100000"
                               "00020000";
    // The register returns the header block, then a block made of "00000101" followed by the
    // record.
    reg.blocks = {header, "00000101" + record};
    // Unlike the other read runs, /A here is "ABDEIJ".
    const auto result = run("/LW /3 /P1 /B9600 /F\"" + file.string() + "\" /T01 /AABDEIJ /XU");
    EXPECT_EQ(result.code, 0) << fromCp1250(result.message);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The single record becomes one comma-separated line with fixed-width, space-padded fields.
    EXPECT_EQ(text,
              " 1,01, 0,00,     1.50,Piwo            ,     -1234.56,   -1.500,       100.00,    2.000,\n");
    ASSERT_EQ(reg.packets.size(), 2u);
    // The read command carries /T01 as "01", then the further fields the engine builds from these
    // switches.
    EXPECT_EQ(reg.packets[0], "/20-00/01///B180/");
    EXPECT_EQ(reg.packets[1], "/99-00/");
}
