// zelny4-sim on a real pseudo-terminal, driven by a scripted PC.
#include "SimClient.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace zelny::sim::testing {
namespace {

using namespace std::chrono_literals;
using namespace zelny::packet;

// Stop text for reads whose answer may be either a block or the closing EOT.
const std::string kAckText(1, kAck), kEotText(1, kEot), kEnqText(1, kEnq), kEndText{kCr, kEot};

class SimPtyTest : public ::testing::Test {
protected:
    // Each test gets its own directory, named by process id and test name, removed in TearDown.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("zelny4-sim-it-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // One session of the PC: the opening packet, then each payload as a
    // packet answered with ACK.
    static void sendPackets(PtyClient& pc, const std::vector<std::string>& payloads) {
        pc.send(openingPacket(1));
        ASSERT_EQ(pc.read(2s, kAckText), kAckText);
        char sequence = '0';
        for (const std::string& payload : payloads) {
            pc.send(framePacket(sequence, payload));
            ASSERT_EQ(pc.read(2s, kAckText), kAckText) << payload;
            sequence = nextSequence(sequence);
        }
    }
    // A read or closing session: the register's block payloads.
    static std::vector<std::string> readBlocks(PtyClient& pc, const std::string& command) {
        std::vector<std::string> blocks;
        sendPackets(pc, {command});
        pc.send(kEotText);
        EXPECT_EQ(pc.read(2s, kEnqText), kEnqText);
        pc.send(kAckText);
        char sequence = '0';
        while (true) {
            const std::string answer = pc.read(2s, kEndText);
            // Anything that does not start with STX ends the session and must be the register's
            // EOT.
            if (answer.empty() || answer[0] != kStx) {
                EXPECT_EQ(answer, kEotText);
                break;
            }
            const auto payload = checkBlock(std::string_view(answer).substr(1), sequence);
            EXPECT_TRUE(payload) << answer;
            if (!payload) break;
            blocks.push_back(*payload);
            sequence = nextSequence(sequence);
            pc.send(kAckText);
        }
        return blocks;
    }

    std::filesystem::path dir;
};

TEST_F(SimPtyTest, SendReadAndKeepTablesInTheStateFile) {
    const std::string state = (dir / "stan.txt").string();
    {
        SimProcess sim({"--model", "275", "--state", state});
        ASSERT_FALSE(sim.slavePath().empty());
        PtyClient pc(sim.slavePath());
        ASSERT_TRUE(pc.isOpen());
        const std::string name = "\xC8\xCF\xD3\xCE"; // "Żółć" in the register's set
        sendPackets(pc,
                    {"/10-00/", header(0x01, std::string{1, 3, 0, 4, 16}),
                     dataPacket(groupRecord(1, 1, 0, 4, 150, name) + groupRecord(2, 2, 0, 0, 99, "Napoje"), 2,
                                true)});
        pc.send(kEotText);
        // After a clean send, the closing status is all zeros.
        EXPECT_EQ(readBlocks(pc, "/99-00/"), std::vector<std::string>{"00000000"});

        const auto blocks = readBlocks(pc, "/20-00/01///B180/");
        // A header block and then one block per group record.
        ASSERT_EQ(blocks.size(), 3u);
        // The record's bytes come back as sent, followed by 40 hex zeros: its counters, which
        // start at zero.
        EXPECT_EQ(blocks[1], "00000100" + hexText(groupRecord(1, 1, 0, 4, 150, name)) + std::string(40, '0'));
        // The simulator is terminated before the state file is read below.
        EXPECT_EQ(sim.terminate(), 0);
    }
    std::ifstream file(state);
    std::stringstream text;
    text << file.rdbuf();
    // The name sent as register bytes is stored in the state file as the text Żółć.
    EXPECT_NE(text.str().find(" 1,01, 0,04,     1.50,Żółć            ,"), std::string::npos) << text.str();

    // The next start keeps the tables; demo sales fill their counters, and
    // --once ends after the closing session.
    SimProcess sim({"--model", "275", "--state", state, "--demo-sales", "--seed", "5", "--once"});
    {
        PtyClient pc(sim.slavePath());
        const auto blocks = readBlocks(pc, "/20-00/01///B180/");
        ASSERT_EQ(blocks.size(), 3u);
        // The counter hex starts after the 8-character prefix and the 24-byte record, which is 48
        // hex characters. Demo sales have made it nonzero.
        EXPECT_NE(blocks[1].substr(8 + 48), std::string(40, '0'));
        // A read session alone does not end a --once run: the simulator is still running after 300
        // ms.
        EXPECT_EQ(sim.waitForExit(300ms), -1);
        EXPECT_EQ(readBlocks(pc, "/99-00/"), std::vector<std::string>{"00000000"});
    }
    // After the closing session the simulator exits with status 0.
    EXPECT_EQ(sim.waitForExit(2s), 0);
}

TEST_F(SimPtyTest, OtherRegisterNumberGetsNoAnswerAndThePortOpensAgain) {
    SimProcess sim({"--register", "5"});
    {
        PtyClient pc(sim.slavePath()); // claims the line exclusively
        ASSERT_TRUE(pc.isOpen());
        pc.send(openingPacket(1));
        // The simulator answers only register 5, so register 1's opening packet gets nothing.
        EXPECT_EQ(pc.read(500ms), "");
    }
    std::this_thread::sleep_for(200ms);
    // The port must open again once the first client has closed it.
    PtyClient again(sim.slavePath());
    ASSERT_TRUE(again.isOpen()) << "the exclusive claim outlived the close";
    again.send(openingPacket(5));
    EXPECT_EQ(again.read(2s, kAckText), kAckText);
}

TEST_F(SimPtyTest, CorruptBlockIsRepeatedAfterNak) {
    // The eot fault's status comes back as "01100000" in the closing block, and the checksum fault
    // spoils that block once.
    SimProcess sim({"--fault", "checksum", "--fault", "eot=0110"});
    PtyClient pc(sim.slavePath());
    pc.send(openingPacket(1));
    ASSERT_EQ(pc.read(2s, kAckText), kAckText);
    pc.send(framePacket('0', "/10-00/"));
    EXPECT_EQ(pc.read(2s, kEotText), kEotText); // refused
    pc.send(openingPacket(1));
    ASSERT_EQ(pc.read(2s, kAckText), kAckText);
    pc.send(framePacket('0', "/99-00/"));
    ASSERT_EQ(pc.read(2s, kAckText), kAckText);
    pc.send(kEotText);
    ASSERT_EQ(pc.read(2s, kEnqText), kEnqText);
    pc.send(kAckText);
    const std::string bad = pc.read(2s, kEndText);
    EXPECT_FALSE(checkBlock(std::string_view(bad).substr(1), '0')) << bad;
    pc.send(std::string(1, kNak));
    const std::string good = pc.read(2s, kEndText);
    // After the NAK the same block, digit '0', arrives intact.
    EXPECT_EQ(checkBlock(std::string_view(good).substr(1), '0'), "01100000");
}

TEST_F(SimPtyTest, LinkIsMadeAndRemoved) {
    const std::filesystem::path link = dir / "kasa";
    SimProcess sim({"--link", link.string()});
    // The link points at the pseudo-terminal's slave path, and the PC can talk through it.
    EXPECT_EQ(std::filesystem::read_symlink(link), sim.slavePath());
    PtyClient pc(link.string());
    pc.send(openingPacket(1));
    EXPECT_EQ(pc.read(2s, kAckText), kAckText);
    EXPECT_EQ(sim.terminate(), 0);
    // symlink_status checks the link itself, so even a dangling link left behind would fail this
    // check.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST_F(SimPtyTest, BadCommandLineAndStateFileAreReportedInPolish) {
    // An unknown model is a usage error, status 2, reported in Polish.
    const auto [usage, usageText] = runProgram(simProgram(), {"--model", "300"});
    EXPECT_EQ(usage, 2);
    EXPECT_NE(usageText.find("Nieznany model kasy"), std::string::npos) << usageText;
    const std::string state = (dir / "zly.txt").string();
    std::ofstream(state) << "[01]\nto nie jest rekord\n";
    const auto [failure, failureText] = runProgram(simProgram(), {"--state", state});
    EXPECT_EQ(failure, 1);
    EXPECT_NE(failureText.find("Niepoprawny wiersz 2"), std::string::npos) << failureText;
}

} // namespace
} // namespace zelny::sim::testing
