// The engine's own send and read sessions against the register, packet by
// packet, without a line in between: what the engine produces, the register
// must take, and what the register serves, the engine must accept.
#include "engine/Packet.h"
#include "engine/Switches.h"
#include "engine/TableTransfer.h"
#include "sim/RegisterLink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace zelny::sim {
namespace {

using namespace zelny::packet;

// Single-character answers kept as strings, so replies from the register link can be compared
// directly.
const std::string kAckText(1, kAck), kEotText(1, kEot), kEnqText(1, kEnq);

class EngineSessionsTest : public ::testing::Test {
protected:
    // errors is built from output, and output is declared before errors, so it already exists when
    // errors is constructed; keep that member order.
    EngineSessionsTest()
        : memory(*registerModel("275", true)), link(memory, 1, {}, [](const std::string&) {}),
          errors(output) {
        // The process id in the name keeps separate test processes from sharing a file, while
        // every test in one process reuses the same path.
        file = (std::filesystem::temp_directory_path() /
                ("zelny4-sim-engine-" + std::to_string(::getpid()) + ".txt"))
                   .string();
    }
    // std::filesystem::remove returns false without throwing when a test never wrote the file.
    ~EngineSessionsTest() override { std::filesystem::remove(file); }

    // Every switch string starts with /F and the quoted temporary file, so the send and read
    // sessions of a test work on the same file; the test's own switches follow.
    SwitchSet switches(const std::string& tail) {
        SwitchSet set;
        set.ParseSwitches("/F\"" + file + "\" " + tail);
        return set;
    }

    // Drives a send session the way the sending link does; the answer to its last packet.
    std::string runSend(const std::string& tail) {
        SendSession session(errors, output);
        EXPECT_TRUE(session.Setup(1, switches(tail)));
        EXPECT_EQ(link_->receive(session.OpeningPacket(), 0), kAckText);
        std::string answer;
        bool last = false;
        while (!last) {
            const std::string packet = session.NextPacket(last);
            // If the very first packet is empty, answer stays empty and the session is ended as
            // failed without an EOT.
            if (packet.empty()) break;
            answer = link_->receive(packet, 0);
            if (answer != kAckText) break;
        }
        // The PC's EOT goes to the register only after every packet was acknowledged; after a
        // refusal nothing more is sent.
        if (answer == kAckText) link_->receive(kEotText, 0);
        session.EndNotice(answer == kAckText);
        session.Destroy();
        return answer;
    }

    // Drives a read session the way the receiving link does; true when it ended well.
    bool runRead(const std::string& tail) {
        ReadSession session(errors, output);
        EXPECT_TRUE(session.Setup(1, switches(tail)));
        EXPECT_EQ(link_->receive(session.OpeningPacket(), 0), kAckText);
        bool last = false;
        EXPECT_EQ(link_->receive(session.NextPacket(last), 0), kAckText);
        EXPECT_TRUE(last);
        EXPECT_EQ(link_->receive(kEotText, 0), kEnqText);
        std::string block = link_->receive(kAckText, 0);
        // A lone EOT, or an empty answer, fails size > 1 and ends the loop; a block loses its
        // leading STX before the session sees it.
        while (block.size() > 1 && block[0] == kStx) {
            // A block the session rejects ends the run as failed at once, skipping EndNotice and
            // Destroy.
            if (!session.TakeBlock(std::string_view(block).substr(1))) return false;
            block = link_->receive(kAckText, 0);
        }
        session.EndNotice(block == kEotText);
        session.Destroy();
        // Success needs both the register's closing EOT and a session that did not mark itself
        // broken.
        return block == kEotText && !session.Broken();
    }

    // Binary mode writes the CRLF line ends given by the tests byte for byte.
    void writeFile(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string readFile() {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    RegisterMemory memory;
    RegisterLink link;
    // The sessions reach the register through this pointer, not the member itself, so a test can
    // aim them at another link, as the unique-name test does.
    RegisterLink* link_ = &link; // the register the sessions talk to
    EngineOutput output;
    ErrorRecord errors;
    std::string file;
};

TEST_F(EngineSessionsTest, GroupsSentByTheEngineAreReadBackWithCounters) {
    // "Żółć" in code page 1250
    writeFile(" 1,01, 0,04,     1.50,\xAF\xF3\xB3\xE6            ,\r\n"
              "30,40, 8,01,999999.99,Kaucja          ,\r\n");
    EXPECT_EQ(runSend("/T01 /AABDE /XD"), kAckText);
    ASSERT_EQ(memory.records(0x01).size(), 2u);
    ASSERT_TRUE(runRead("/T01 /AABDEIJ /XU"));
    const std::string text = readFile();
    EXPECT_NE(text.find(" 1,01, 0,04,     1.50,\xAF\xF3\xB3\xE6            ,         0.00,    0.000,         "
                        "0.00,    0.000,"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("30,40, 8,01,999999.99,Kaucja          ,"), std::string::npos) << text;
}

TEST_F(EngineSessionsTest, CodesAreDeletedAndDepositsReadWithTheirLayout) {
    writeFile("   7, 1,01,     0.99,Chleb           ,\r\n   8, 2,00,    12.00,Mleko           ,\r\n");
    EXPECT_EQ(runSend("/T11 /AABDE /XD"), kAckText);
    // A code line whose group is 00 deletes code 7; this send carries only fields A and B.
    writeFile("   7,00,00,\r\n");
    EXPECT_EQ(runSend("/T11 /AAB /XD"), kAckText);
    ASSERT_TRUE(runRead("/T11 /AABDEI /XU"));
    EXPECT_EQ(readFile(), "   8, 2,00,    12.00,Mleko           ,         0.00,    0.000,\n");

    writeFile("   3,     0.50,\r\n");
    EXPECT_EQ(runSend("/T19 /AAD /XD"), kAckText);
    ASSERT_TRUE(runRead("/T19 /AADIJ /XU"));
    EXPECT_EQ(readFile().size(), 63u + 1u); // one line of 63 characters
}

TEST_F(EngineSessionsTest, NumberedRecordsTakeTheirNumbersFromThePacket) {
    // The send lists only field D. The records still land under numbers 3, 4 and 9 from the first
    // column, and the read with A and D shows those numbers four characters wide.
    writeFile("00003,     0.50,\n00004,     0.75,\n00009,     1.00,\n");
    EXPECT_EQ(runSend("/T19 /AD /XD"), kAckText);
    ASSERT_TRUE(runRead("/T19 /AAD /XU"));
    EXPECT_EQ(readFile(), "   3,     0.50,\n   4,     0.75,\n   9,     1.00,\n");
    // A record stored this way still takes the full record size of the table's layout.
    EXPECT_EQ(memory.records(0x19).at(9).size(),
              static_cast<std::size_t>(TableLayout::find(0x19)->recordSize()));
}

// The same three sends run against model 275 and then model 277. A code named like an existing
// group is taken by 275 but refused by 277 with kNameInUse, which leaves table 11 empty.
TEST_F(EngineSessionsTest, ModelsWithUniqueNamesRefuseANameInUse) {
    RegisterMemory unique(*registerModel("277", true));
    RegisterLink uniqueLink(unique, 1, {}, [](const std::string&) {});
    for (auto [memoryUsed, linkUsed, status] :
         {std::tuple{&memory, &link, status::kOk}, std::tuple{&unique, &uniqueLink, status::kNameInUse}}) {
        SCOPED_TRACE(memoryUsed->model().name);
        link_ = linkUsed;
        writeFile(" 1,01, 0,00,     1.00,Pieczywo        ,\n");
        EXPECT_EQ(runSend("/T01 /AABDE /XD"), kAckText);
        writeFile(" 1,01, 0,00,     1.00,Pieczywo        ,\n"); // the same record again: no clash with itself
        EXPECT_EQ(runSend("/T01 /AABDE /XD"), kAckText);
        writeFile("   5, 1,00,     2.00,Pieczywo        ,\n");
        // On a refusal the register's EOT is the answer runSend returns.
        EXPECT_EQ(runSend("/T11 /AABDE /XD"), status == status::kOk ? kAckText : kEotText);
        EXPECT_EQ(memoryUsed->pendingStatus(), status);
        EXPECT_EQ(memoryUsed->records(0x11).size(), status == status::kOk ? 1u : 0u);
    }
}

// Group number 31 is over model 275's limit: the register answers EOT, records kAreaOver as its
// pending status and stores nothing.
TEST_F(EngineSessionsTest, NumbersAboveTheLimitAreRefused) {
    writeFile("31,01, 0,00,     1.00,Za daleko       ,\r\n");
    EXPECT_EQ(runSend("/T01 /AABDE /XD"), kEotText);
    EXPECT_EQ(memory.pendingStatus(), status::kAreaOver);
    EXPECT_TRUE(memory.records(0x01).empty());
}

} // namespace
} // namespace zelny::sim
