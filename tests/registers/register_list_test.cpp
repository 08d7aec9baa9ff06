/*
 * Tests reading and writing the register list INI file, choosing registers by name, and the
 * helpers that build output file names and count phrases. The fixture gives each test its own
 * temporary directory, named after the process id and removed in TearDown, with the list file
 * kasy.ini inside it. write replaces that file's text. failure reads the file and returns the
 * error message, or a marker string when the list is accepted. The first test reads the list,
 * writes it back and reads it again to check that values survive the round trip.
 */
#include "common/Errors.h"
#include "registers/RegisterJobs.h"
#include "registers/RegisterList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zelny {
namespace {

namespace fs = std::filesystem;

class RegisterListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time from sharing
        // one directory.
        dir = fs::temp_directory_path() / ("zelny-kasy-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "kasy.ini").string();
    }
    // remove_all takes the file and the directory together, even when a test stopped halfway.
    void TearDown() override { fs::remove_all(dir); }
    // The temporary ofstream truncates on opening and closes at the end of the statement, so the
    // file holds only this text and is flushed before the next read.
    void write(const std::string& text) { std::ofstream(path) << text; }
    // When reading succeeds, the returned marker contains none of the searched phrases, so the
    // checks that use it fail and print it.
    std::string failure() {
        try {
            readRegisterList(path);
        } catch (const EZelnyError& e) {
            return e.what();
        }
        return "(przyjęto)";
    }

    fs::path dir;
    std::string path;
};

// The second section sets only port, so every other field it has shows the default value.
TEST_F(RegisterListTest, ReadsSectionsInOrderWithDefaultsAndWritesThemBack) {
    write("[sklep Rynek]\nport=/dev/ttyUSB0\nbaud=19200\nmodel=277\nkaucje=0\nnumer=2\n"
          "[Zapiecek]\nport=wirtualna\n");
    const auto list = readRegisterList(path);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "sklep Rynek");
    EXPECT_EQ(list[0].port, "/dev/ttyUSB0");
    EXPECT_EQ(list[0].baud, 19200);
    EXPECT_EQ(list[0].model, "277");
    EXPECT_FALSE(list[0].kaucje);
    EXPECT_EQ(list[0].numer, 2u);
    // caption joins the number and the name: numer 2 and name "sklep Rynek" give "Kasa 2 (sklep
    // Rynek)".
    EXPECT_EQ(list[0].caption(), "Kasa 2 (sklep Rynek)");
    EXPECT_FALSE(list[0].modelConfig().kaucje);
    // defaults: 9600, ER-A235P version A with deposits, register number 1
    EXPECT_EQ(list[1].baud, 9600);
    EXPECT_EQ(list[1].model, "235A");
    EXPECT_TRUE(list[1].kaucje);
    EXPECT_EQ(list[1].numer, 1u);

    // Writing the entries back and reading them again must keep the non-default number, the
    // deposit flag and the port name.
    writeRegisterList(path, list);
    const auto again = readRegisterList(path);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].name, "sklep Rynek");
    EXPECT_EQ(again[0].numer, 2u);
    EXPECT_FALSE(again[0].kaucje);
    EXPECT_EQ(again[1].port, "wirtualna");
}

// Each case holds one section with one fault. The message must contain the case's phrase and also
// "kasa [", which shows the section it came from.
TEST_F(RegisterListTest, BadValuesAreNamedWithTheRegisterAndKey) {
    const struct {
        const char* text;
        const char* needle;
    } cases[] = {
        {"[A]\nbaud=9600\n", "brak portu"},
        {"[A]\nport=COM1\nbaud=szybko\n", "klucz baud"},
        {"[A]\nport=COM1\nbaud=12345\n", "niedozwolona prędkość"},
        {"[A]\nport=COM1\nmodel=300\n", "nieznany model \"300\""},
        {"[A]\nport=COM1\nkaucje=2\n", "klucz kaucje"},
        {"[A]\nport=COM1\nnumer=0\n", "od 1 do 999999"},
        {"[A]\nport=COM1\nnumer=-3\n", "klucz numer"},
        {"[A]\nport=COM1\npredkosc=9600\n", "nieznany klucz \"predkosc\""},
        {"[all]\nport=COM1\n", "wszystkie kasy"},
        {"[A,B]\nport=COM1\n", "nie może zawierać"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        const std::string message = failure();
        EXPECT_NE(message.find(c.needle), std::string::npos) << message;
        EXPECT_NE(message.find("kasa ["), std::string::npos) << message;
    }
}

// Entries are built from a name and a port only, so the other fields keep their defaults.
TEST_F(RegisterListTest, SelectionByAllByNamesAndItsErrors) {
    const std::vector<RegisterEntry> list = {{"A", "COM1"}, {"B", "COM2"}, {"C", "COM3"}};
    EXPECT_EQ(selectRegisters(list, "all", path).size(), 3u);
    // Repeated names count once, in the order they first appear: "C,A,C" gives C, then A.
    const auto two = selectRegisters(list, "C,A,C", path);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].name, "C");
    EXPECT_EQ(two[1].name, "A");
    // An unknown name fails the whole selection, and the message lists every name in list order.
    try {
        selectRegisters(list, "A,X", path);
        FAIL();
    } catch (const EZelnyError& e) {
        EXPECT_STREQ(e.what(), "Na liście kas nie ma kasy \"X\". Kasy na liście: A, B, C.");
    }
    try {
        // Even "all" throws when the list is empty.
        selectRegisters({}, "all", path);
        FAIL();
    } catch (const EZelnyError& e) {
        EXPECT_NE(std::string(e.what()).find("jest pusta"), std::string::npos);
    }
    // a list that cannot stand is not written at all
    write("[stara]\nport=COM1\n");
    // The two entries share the name A, so writing throws, and the old file must still read back
    // unchanged.
    EXPECT_THROW(writeRegisterList(path, {{"A", "COM1"}, {"A", "COM2"}}), EZelnyError);
    EXPECT_EQ(readRegisterList(path).front().name, "stara");
}

TEST(OutputFileName, PlaceholdersAndPluralsOfResultLines) {
    // std::tm counts years from 1900 and months from 0, so 126 and 11 give December 2026, shown as
    // 2026-12-03.
    std::tm date{};
    date.tm_year = 126;
    date.tm_mon = 11;
    date.tm_mday = 3;
    // The "/" in the register name becomes "_" in the file name.
    EXPECT_EQ(outputFileName("/tmp/{kasa}-{data}.ztx", "Rynek/2", date), "/tmp/Rynek_2-2026-12-03.ztx");
    // {kasa} is replaced at each place it appears, while the unknown {dat} is left as it is.
    EXPECT_EQ(outputFileName("{kasa}{kasa}{dat}", "A", date), "AA{dat}");
    // The first argument picks the table (1 codes, 0 groups, 2 deposits), and the count picks the
    // Polish word form: 3500 kodów, 22 kody.
    EXPECT_EQ(recordsOfTable(1, 3500), "3500 kodów");
    EXPECT_EQ(recordsOfTable(1, 22), "22 kody");
    EXPECT_EQ(recordsOfTable(0, 1), "1 grupę");
    EXPECT_EQ(recordsOfTable(2, 12), "12 kaucji");
}

} // namespace
} // namespace zelny
