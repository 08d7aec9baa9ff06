// zelny4-cli on several registers of the register list at once: one result
// line each, exit 1 when any failed, a file of its own for each read.
#include "support/SimLine.h"

#include <sstream>

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch folder named after it, with the config folder that holds the
// register list; TearDown removes the whole folder, so no test sees another's files.
class RegisterListCommands : public testing::Test {
protected:
    // Initialised before SetUp runs, so SetUp and TearDown both act on the folder named for the
    // current test.
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override { fs::create_directories(dir / "config" / "KWOR S.C."); }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Replaces the whole list on each call; the refusal test rewrites it between commands to
    // change what the CLI sees.
    void writeList(const std::string& text) const { writeBytes(dir / "config" / "KWOR S.C." / "kasy.ini", text); }
    CliResult cli(const std::vector<std::string>& args) const {
        // The data folder is placed inside the scratch folder, so state the CLI keeps there, such
        // as the virtual register's file, is removed with it; LC_ALL=C fixes the locale of each
        // run.
        return runCli(dir, args, "LC_ALL=C XDG_DATA_HOME=" + shellQuote(path("data")));
    }
};

} // namespace

TEST_F(RegisterListCommands, AllRegistersAtOnceWithOneRefusing) {
    // Lines a and b keep their state in files the test reads back; line c is given a fault so its
    // send fails; the last argument names each line.
    SimLine a(dir, {"--model", "277", "--state", path("a.txt")}, "kasa-a");
    SimLine b(dir, {"--model", "275", "--register", "2", "--state", path("b.txt")}, "kasa-b");
    SimLine c(dir, {"--model", "277", "--fault", "eot=0110"}, "kasa-c");
    // Each section name becomes a register name; "numer=2" gives the second one the number shown
    // as "Kasa 2", while the others show "Kasa 1".
    writeList("[Hala]\nport=" + a.port() + "\nbaud=19200\nmodel=277\n"
              "[sklep Rynek]\nport=" + b.port() + "\nbaud=9600\nmodel=275\nnumer=2\n"
              "[Kiosk]\nport=" + c.port() + "\nmodel=277\n");
    DocFixture doc;
    doc.code(7, "Chleb", 1, "0.99");
    doc.code(12, "Bułka", 1, "0.5");
    doc.code(13, "Rogal", 1, "1.2");
    doc.doc.SaveDocument(path("dok.ZTX"), SectionCodes);

    // Status 1 because one register failed, although the other two succeeded.
    CliResult r = cli({"send", "kody", path("dok.ZTX"), "--register", "all"});
    EXPECT_EQ(r.status, 1) << r.err;
    // Splits the output into lines; the trailing newline yields no empty last element, so the
    // count equals the number of result lines.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    auto out = lines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    EXPECT_EQ(out[0], "Kasa 1 (Hala): wysłano 3 kody");
    EXPECT_EQ(out[1], "Kasa 2 (sklep Rynek): wysłano 3 kody");
    // Only the prefix of the failing register's line is fixed; the rest carries the error text,
    // which must not claim anything was sent.
    EXPECT_EQ(out[2].rfind("Kasa 1 (Kiosk): ", 0), 0u) << out[2];
    EXPECT_EQ(out[2].find("wysłano"), std::string::npos) << out[2];
    // The state files show that the codes really reached registers a and b.
    EXPECT_NE(readBytes(dir / "a.txt").find("Bułka"), std::string::npos);
    EXPECT_NE(readBytes(dir / "b.txt").find("Rogal"), std::string::npos);

    // two of them by name, each read into a file of its own
    r = cli({"read", "kody", "--register", "sklep Rynek,Hala", "-o", path("{kasa}-{data}.ztx")});
    EXPECT_EQ(r.status, 0) << r.err;
    out = lines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    // Result lines follow the order of the names given in --register, not the order of the list
    // file.
    EXPECT_EQ(out[0].rfind("Kasa 2 (sklep Rynek): odczytano 3 kody do pliku", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("Kasa 1 (Hala): odczytano 3 kody do pliku", 0), 0u) << out[1];
    // Only files directly in the scratch folder are counted; because the template holds {kasa},
    // each register gets a file of its own, so there are exactly two.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".ztx") {
            ++files;
            // The read document is written in CP1250, so it is converted before searching for a
            // UTF-8 name.
            EXPECT_NE(fromCp1250(readBytes(entry.path())).find("Rogal"), std::string::npos);
        }
    EXPECT_EQ(files, 2);
}

TEST_F(RegisterListCommands, UnknownNamesEmptyListAndMixedOptionsAreRefused) {
    // kasy.ini does not exist yet, so "all" finds an empty list and the command fails with status
    // 1.
    CliResult r = cli({"send", "kody", path("dok.ZTX"), "--register", "all"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("jest pusta"), std::string::npos) << r.err;

    writeList("[Hala]\nport=COM7\n");
    r = cli({"read", "kody", "-o", path("x.ztx"), "--register", "Rynek"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Na liście kas nie ma kasy \"Rynek\". Kasy na liście: Hala.\n");

    // One output name for "all" is refused as a usage error, status 2, even though the list holds
    // only one register.
    r = cli({"read", "kody", "-o", path("x.ztx"), "--register", "all"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("musi zawierać {kasa}"), std::string::npos) << r.err;

    r = cli({"read", "kody", "-o", path("x.ztx"), "--register", "Hala", "--port", "COM1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Opcji --port nie łączy się z --register"), std::string::npos) << r.err;

    // A model the program does not know, written in the list, is refused with status 1 and the
    // section name in brackets.
    writeList("[Hala]\nport=COM7\nmodel=300\n");
    r = cli({"read", "kody", "-o", path("x.ztx"), "--register", "Hala"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("kasa [Hala]: nieznany model \"300\""), std::string::npos) << r.err;
}

TEST_F(RegisterListCommands, TheVirtualRegisterStartsOnFirstUseAndKeepsItsTables) {
    // first start: the demo shop with its sales counters, kept in the data folder
    CliResult r = cli({"read", "grupy", "--port", "wirtualna", "--counters", "-o", path("g.ztx")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Grupy: 4 rekordy\nŁączna odczytana sprzedaż wynosi", 0), 0u) << r.out;
    const fs::path state = dir / "data" / "KWOR S.C." / "Zelny 4" / "kasa-wirtualna.txt";
    ASSERT_TRUE(fs::exists(state));

    DocFixture doc;
    doc.code(77, "Pączek", 1, "2.5");
    doc.doc.SaveDocument(path("dok.ZTX"), SectionCodes);
    // A list entry with port=wirtualna reaches the same state file as the direct port option.
    writeList("[Ćwiczebna]\nport=wirtualna\nmodel=277\n");
    r = cli({"send", "kody", path("dok.ZTX"), "--register", "Ćwiczebna"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readBytes(state).find("Pączek"), std::string::npos);

    // what was sent is still there the next time
    r = cli({"read", "kody", "--port", "wirtualna", "-o", path("k.ztx")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(fromCp1250(readBytes(dir / "k.ztx")).find("Pączek"), std::string::npos);
}
