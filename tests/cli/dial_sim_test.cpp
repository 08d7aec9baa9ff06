// zelny4-cli over a dialled call: the engine dials zelny4-sim --modem, reads
// through the call and hangs up; a busy line fails with the engine's message.
#include "support/SimLine.h"
#include "telephony/ModemList.h"

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

// Drives zelny4-cli read through zelny4-sim running as a modem, covering the dial, the transfer,
// the hang-up and the checks of the dial options. SetUp writes a register state with one code
// line, and each test hands it to the simulator with --state. SimLine provides the simulator's
// port and its log, and runCli runs the binary with the scratch folder as its working base. The
// modem list is written under dir/config, where the CLI's lookup by name finds it.
class DialCommands : public testing::Test {
protected:
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override {
        fs::create_directories(dir);
        writeBytes(dir / "kasa.txt", "[11]\n   7, 1,01,     0.99,Chleb           ,         3.96,    4.000,\n");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
};

} // namespace

TEST_F(DialCommands, ReadThroughAModemFromTheListThenHangUp) {
    // The list stores the modem as "Sklep" while the command asks for "sklep", so the lookup by
    // name ignores case.
    SimLine sim(dir, {"--modem", "--dial-time", "200", "--state", path("kasa.txt")});
    ModemList list;
    ModemSettings modem;
    modem.name = "Sklep";
    modem.port = sim.port();
    list.add(modem);
    list.write((dir / "config" / "KWOR S.C." / "Modemy.ini").string());

    const CliResult r = runCli(dir, {"read", "kody", "--dial", "123", "--modem", "sklep", "-o", path("kody.ZTX")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Dzwonie do 123..."), std::string::npos) << r.err;
    DocFixture back;
    back.doc.LoadDocument(path("kody.ZTX"), SectionCodes, true);
    // The read document holds the single code from the simulator's state.
    EXPECT_EQ(back.dm.TableByIndex(1)->recordCount(), 1);
    const std::string log = sim.log();
    // The simulator's log shows both the connection and the hang-up, so the CLI hung up after a
    // successful read.
    EXPECT_NE(log.find("modem: połączenie z kasą"), std::string::npos) << log;
    EXPECT_NE(log.find("modem: rozłączono"), std::string::npos) << log;
}

TEST_F(DialCommands, BusyLineEndsTheCommandWithTheEngineMessage) {
    // The simulator answers the dial with the given result code. The command exits 1 with the
    // engine's message, and no output file is left behind.
    SimLine sim(dir, {"--modem", "--dial-time", "200", "--dial-result", "7", "--state", path("kasa.txt")});
    const CliResult r = runCli(dir, {"read", "kody", "--dial", "123", "--port", sim.port(), "-o", path("kody.ZTX")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Modem: linia zajęta - spróbuj później"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("kody.ZTX")));
}

TEST_F(DialCommands, FailedTransmissionStillHangsUp) {
    // The call connects but the register stays silent. The log still records the hang-up, so a
    // failed transfer does not leave the line held.
    SimLine sim(dir, {"--modem", "--dial-time", "200", "--fault", "silent", "--state", path("kasa.txt")});
    const CliResult r = runCli(dir, {"read", "kody", "--dial", "123", "--port", sim.port(), "-o", path("kody.ZTX")});
    EXPECT_EQ(r.status, 1);
    const std::string log = sim.log();
    EXPECT_NE(log.find("modem: połączenie z kasą"), std::string::npos) << log;
    EXPECT_NE(log.find("modem: rozłączono"), std::string::npos) << r.err << log;
}

// No simulator is started and COM3 is never opened: every case is decided from the command line.
// Combination errors exit 2, while an unknown modem name exits 1, since it is found only after the
// modem list is read.
TEST_F(DialCommands, DialOptionsAreCheckedBeforeAnythingIsSent) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--modem", "Sklep"}, 2, "wymagają opcji --dial"},
        {{"--dial", "12;3", "--port", "COM3"}, 2, "Numer telefonu może zawierać tylko cyfry"},
        {{"--dial", "123"}, 2, "podaj port modemu"},
        {{"--dial", "123", "--modem", "Sklep", "--port", "COM3"}, 2, "nie obie naraz"},
        {{"--dial", "123", "--modem", "Nieznany"}, 1, "Na liście modemów nie ma modemu \"Nieznany\""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"read", "kody", "-o", path("kody.ZTX")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = runCli(dir, args);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos);
    }
}
