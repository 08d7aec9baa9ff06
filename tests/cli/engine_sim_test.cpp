// zelny4-cli engine against zelny4-sim on a pseudo-terminal: hand-written
// exchange files sent and read back, refusals, silence and damaged blocks.
#include "support/SimLine.h"

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

class EngineOnTheLine : public testing::Test {
protected:
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());

    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }

    // Lines given in UTF-8, stored as the program stores exchange files.
    void exchangeFile(const char* name, std::initializer_list<std::string> lines) const {
        writeBytes(dir / name, document(lines));
    }
    // Lines of a file the engine wrote, "\n" after each.
    std::string exchangeText(const char* name) const {
        std::string text = fromCp1250(readBytes(dir / name));
        std::erase(text, '\r');
        return text;
    }

    CliResult engine(const SimLine& sim, const std::string& file, const std::string& tail) const {
        return runCli(dir, {"engine", "--port", sim.port(),
                            "/LW /3 /P1 /B19200 /F\"" + path(file.c_str()) + "\" " + tail});
    }
};

std::string lastLine(const std::string& text) {
    const auto end = text.find_last_not_of('\n');
    const auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

} // namespace

// Each table sent and read back, with and without counters; the register
// answers the first good packet with NAK and damages the first block it
// sends, both repeated and then accepted.
TEST_F(EngineOnTheLine, TablesSurviveTheRoundTripThroughTheRegister) {
    writeBytes(dir / "kasa.txt",
               "[01]\n"
               " 1,01, 0,04,     1.50,Żółć            ,        12.00,    8.000,       150.00,"
               "  100.000,\n"
               "[11]\n"
               "   7, 1,01,     0.99,Chleb           ,         3.96,    4.000,\n"
               "[19]\n"
               "   2,00,00,     0.50,         1.00,    2.000,         0.50,    1.000,\n");
    SimLine sim(dir,
                {"--model", "275", "--state", path("kasa.txt"), "--fault", "nak", "--fault", "checksum"});
    exchangeFile("grupy.txt",
                 {" 1,01, 0,04,     2.50,Gęślą jaźń      ,", " 2,02, 8,00,     0.00,Pieczywo        ,"});
    exchangeFile("kody.txt",
                 {"   7, 1,01,     0.99,Łódź żółta      ,", "  12, 2,00,    10.00,Ćma             ,"});
    exchangeFile("kaucje.txt", {"   2,     0.75,", "   3,     1.00,"});

    CliResult r = engine(sim, "grupy.txt", "/T01 /AABDE /XD");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Gęślą jaźń"), std::string::npos) << r.out; // the file's lines, shown in UTF-8
    EXPECT_EQ(lastLine(r.out), "KONIEC.");
    EXPECT_EQ(r.err, "");
    r = engine(sim, "kody.txt", "/T11 /AABDE /XD");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = engine(sim, "kaucje.txt", "/T19 /AAD /XD");
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    r = engine(sim, "odczyt-grupy.txt", "/T01 /AABDEIJ /XU");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(exchangeText("odczyt-grupy.txt"),
              " 1,01, 0,04,     2.50,Gęślą jaźń      ,        12.00,    8.000,       150.00,  100.000,\n"
              " 2,02, 8,00,     0.00,Pieczywo        ,         0.00,    0.000,         0.00,    0.000,\n");
    r = engine(sim, "odczyt-kody.txt", "/T11 /AABDE /XU");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(exchangeText("odczyt-kody.txt"), "   7, 1,01,     0.99,Łódź żółta      ,\n"
                                               "  12, 2,00,    10.00,Ćma             ,\n");
    r = engine(sim, "odczyt-kaucje.txt", "/T19 /AADIJ /XU");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(exchangeText("odczyt-kaucje.txt"),
              "   2,     0.75,         1.00,    2.000,         0.50,    1.000,\n"
              "   3,     1.00,         0.00,    0.000,         0.00,    0.000,\n");

    const std::string log = sim.log();
    EXPECT_NE(log.find("usterka: NAK dla dobrego pakietu"), std::string::npos) << log;
    EXPECT_NE(log.find("NAK: powtarzam blok"), std::string::npos) << log;
}

// A table the model lacks is refused through the closing status; an opening
// packet for another register number gets no answer at all.
TEST_F(EngineOnTheLine, RefusedTableAndWrongRegisterNumberEndWithTheirCodes) {
    SimLine sim(dir, {"--model", "235A", "--register", "7"});
    CliResult r = engine(sim, "kaucje.txt", "/E7 /T19 /AAD /XU");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lastLine(r.err), "Błąd 272: ECR: Undefined file (nieprawidłowy parametr /T)") << r.out << r.err;
    EXPECT_EQ(lastLine(r.out), "KONIEC.");

    r = engine(sim, "grupy.txt", "/E1 /T01 /AABDE /XU");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lastLine(r.err), "Błąd 4098: Kasa nie odpowiada (zły numer, kasa zajęta lub w trybie paragonu)")
        << r.out << r.err;
}

// Ctrl+C sets the stop request: the run ends in order with 65521.
TEST_F(EngineOnTheLine, InterruptStopsTheRun) {
    SimLine sim(dir, {"--fault", "silent"});
    const std::string cli = std::string(std::getenv("ZELNY_BIN")) + "/zelny4-cli";
    const std::string parameters = "/LW /3 /P1 /B19200 /F\"" + path("kody.txt") + "\" /T11 /AABDE /XU";
    const std::string cmd =
        "cd " + shellQuote(dir.string()) + " && { " + shellQuote(cli) + " engine --port " +
        shellQuote(sim.port()) + " " + shellQuote(parameters) +
        " >out.txt 2>err.txt & pid=$!; sleep 1; kill -INT $pid; wait $pid; echo $? >rc.txt; }";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(readBytes(dir / "rc.txt"), "1\n");
    EXPECT_EQ(readBytes(dir / "err.txt"), "Błąd 65521: Transmisja przerwana przez użytkownika\n");
    EXPECT_EQ(lastLine(readBytes(dir / "out.txt")), "KONIEC.");
}
