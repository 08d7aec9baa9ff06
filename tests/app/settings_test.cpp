// The settings store: defaults on a fresh machine, first-run detection, the
// carried-over values, wrong types, a file that cannot be written, the
// placement file; and the INI format underneath it.
#include "app/IniFile.h"
#include "app/SettingsStore.h"
#include "common/Errors.h"
#include "support/DocFixture.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zelny;
namespace fs = std::filesystem;

namespace {

// A scratch folder of one test, removed after it.
struct TempDir {
    // Each test's name gives it a folder of its own.
    fs::path path = test::scratchFolder(
        std::string("settings-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

class SettingsStoreTest : public ::testing::Test {
protected:
    // The file sits in a subfolder that the store must create when it writes.
    std::string file() const { return (dir.path / "KWOR S.C." / "Zelny 4.conf").string(); }
    SettingsStore store() const { return SettingsStore(file()); }
    void write(const std::string& content) {
        fs::create_directories(dir.path / "KWOR S.C.");
        test::writeBytes(file(), content);
    }
    // Reads the raw text from group "1.0", or "<brak>" when the value is absent.
    std::string stored(const char* name) const {
        const auto v = IniFile::read(file()).value("1.0", name);
        return v ? v->text : "<brak>";
    }
    TempDir dir;
};

TEST_F(SettingsStoreTest, FreshMachineWritesTheDefaultsButKasaUntilTheFirstRunIsOver) {
    SettingsStore s = store();
    s.load();
    EXPECT_TRUE(s.firstRun);
    const StoredSettings& v = s.values;
    EXPECT_EQ(v.kasa, 0);
    EXPECT_EQ(v.eprom235, 0);
    EXPECT_TRUE(v.kaucje);
    EXPECT_EQ(v.raportNaPodst, 0);
    EXPECT_EQ(v.portName, "COM1");
    EXPECT_EQ(v.baud, 9600);
    EXPECT_EQ(v.wToECR, -1);
    EXPECT_EQ(v.wFromECR, -1);
    EXPECT_EQ(v.wToZTX, -1);
    EXPECT_EQ(v.wFromZTX, -1);

    // Loading writes each default except Kasa.
    const std::pair<const char*, std::string> expected[] = {
        {"Kasa", "<brak>"}, {"Eprom235", "0"}, {"Kaucje", "1"},    {"RaportNaPodst", "0"}, {"portname", "COM1"},
        {"baud", "9600"},   {"wToECR", "-1"},  {"wFromECR", "-1"}, {"wToZTX", "-1"},       {"wFromZTX", "-1"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(stored(name), value) << name;

    // Killed before the configuration was accepted: saving keeps "Kasa" out,
    // and the next start is a first run again.
    s.values.portName = "COM2";
    // firstRun is still true, so the save leaves Kasa out and the next load is a first run again.
    s.save();
    EXPECT_EQ(stored("Kasa"), "<brak>");
    EXPECT_EQ(stored("portname"), "COM2");
    SettingsStore interrupted = store();
    interrupted.load();
    EXPECT_TRUE(interrupted.firstRun);

    // The configuration accepted: from now on "Kasa" is stored.
    interrupted.firstRun = false;
    interrupted.values.kasa = 1;
    interrupted.save();
    EXPECT_EQ(stored("Kasa"), "1");
    SettingsStore again = store();
    again.load();
    EXPECT_FALSE(again.firstRun);
    EXPECT_EQ(again.values.kasa, 1);
}

// Kasa alone is enough to end the first run; the missing values get their defaults and are
// written.
TEST_F(SettingsStoreTest, OnlyKasaStoredMeansNoFirstRunAndTheOthersGetDefaults) {
    write("[1.0]\nKasa=3\n");
    SettingsStore s = store();
    s.load();
    EXPECT_FALSE(s.firstRun);
    EXPECT_EQ(s.values.kasa, 3);
    EXPECT_EQ(s.values.baud, 9600);
    EXPECT_EQ(stored("baud"), "9600");
    EXPECT_EQ(stored("wFromZTX"), "-1");
    EXPECT_EQ(stored("Kasa"), "3");
}

TEST_F(SettingsStoreTest, ReadingWritesNothing) {
    SettingsStore s = store();
    // Unlike load, read writes neither defaults nor the file.
    s.read();
    EXPECT_TRUE(s.firstRun);
    EXPECT_FALSE(fs::exists(file()));
    write("[1.0]\nKasa=3\n");
    s.read();
    EXPECT_EQ(test::readBytes(file()), "[1.0]\nKasa=3\n");
}

TEST_F(SettingsStoreTest, CarriedOverValuesAndOtherGroupsSurviveARun) {
    // Only group "1.0" is read. Kasa in [General] is ignored, and both other groups must survive
    // the save.
    write("[General]\nKasa=7\n\n[1.0]\nKasa=1\nwToECR=5\nwFromZTX=77\nportname=/dev/ttyUSB0\n\n[inne]\nklucz=\"a, b\"\n");
    SettingsStore s = store();
    s.load();
    EXPECT_EQ(s.values.kasa, 1);
    s.values.baud = 19200;
    s.save();
    EXPECT_EQ(stored("wToECR"), "5");
    EXPECT_EQ(stored("wFromZTX"), "77");
    EXPECT_EQ(stored("portname"), "/dev/ttyUSB0");
    EXPECT_EQ(stored("baud"), "19200");
    const IniFile ini = IniFile::read(file());
    EXPECT_EQ(ini.value("General", "Kasa")->text, "7");
    EXPECT_EQ(ini.value("inne", "klucz")->text, "a, b");
}

TEST_F(SettingsStoreTest, AValueOfTheWrongTypeStopsAndChangesNothing) {
    struct Case {
        const char* content;
        const char* name;
    };
    // A non-number, a number too large for its field, an empty value, a comma list and a byte
    // array. Each is rejected by name.
    const Case cases[] = {
        {"[1.0]\nKasa=0\nbaud=szybko\n", "\"baud\""},
        {"[1.0]\nKasa=99999999999\n", "\"Kasa\""},
        {"[1.0]\nKasa=\n", "\"Kasa\""},
        {"[1.0]\nportname=COM1, COM2\n", "\"portname\""},
        {"[1.0]\nportname=@ByteArray(COM1)\n", "\"portname\""},
    };
    for (const Case& c : cases) {
        write(c.content);
        SettingsStore s = store();
        try {
            s.load();
            ADD_FAILURE() << "no error for " << c.content;
        } catch (const EZelnyError& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("niepoprawny typ"), std::string::npos) << e.what();
        }
        // A rejected load leaves the file byte for byte as it was.
        EXPECT_EQ(test::readBytes(file()), c.content);
    }
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsReported) {
    // An unclosed group header makes the file unreadable.
    write("[1.0\nKasa=1\n");
    SettingsStore broken = store();
    EXPECT_THROW(broken.read(), EZelnyError);
    fs::remove(file());
    // A folder where the file should be also fails to read.
    fs::create_directories(file()); // a folder where the file should be
    SettingsStore folder = store();
    EXPECT_THROW(folder.read(), EZelnyError);
}

TEST_F(SettingsStoreTest, ASettingsFolderThatCannotBeWrittenIsReportedOnSave) {
    SettingsStore s((dir.path / "plik" / "Zelny 4.conf").string());
    // A file stands where the folder should be, so reading finds nothing and only save fails.
    test::writeBytes(dir.path / "plik", ""); // a file where the folder should be
    s.load();
    try {
        s.save();
        FAIL() << "no error";
    } catch (const EZelnyError& e) {
        EXPECT_NE(std::string(e.what()).find("Nie mogę zapisać ustawień programu"), std::string::npos);
    }
}

TEST_F(SettingsStoreTest, PlacementFileSitsBesideTheSettings) {
    // The placement file sits in the same folder as the settings file, under its own name.
    EXPECT_EQ(store().placementFile(), (dir.path / "KWOR S.C." / "Zelny4.INI").string());
}

// Texts the format must carry unchanged: separators, quotes, backslashes,
// spaces at the ends, a leading "@", control characters followed by hex
// digits, Polish letters.
TEST(IniFileFormat, TextsComeBackAsTheyWereStored) {
    TempDir dir;
    const std::string path = (dir.path / "a.conf").string();
    // "\x01" and "A" are split because "\x01A" would be read as the single escape \x1A. The empty
    // text is checked too.
    const std::string texts[] = {"COM1", "/dev/serial/by-id/usb-1a86_USB2.0-Ser_-if00-port0", "a,b;c=d",
                                 "  spacje  ", "cudzy\"słów\\", "@!PKABC!@", "@@x", "\t1\n2\x01" "A", "zażółć", ""};
    IniFile ini;
    for (std::size_t i = 0; i < std::size(texts); ++i)
        ini.setText("1.0", "k" + std::to_string(i), texts[i]);
    ini.write(path);
    const IniFile back = IniFile::read(path);
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const auto v = back.value("1.0", "k" + std::to_string(i));
        ASSERT_TRUE(v) << i;
        // Even texts with commas come back as Text, never as List.
        EXPECT_EQ(v->kind, IniValue::Kind::Text) << i;
        EXPECT_EQ(v->text, texts[i]) << i;
    }
}

TEST(IniFileFormat, ReadsWhatAnotherWriterLeft) {
    TempDir dir;
    const std::string path = (dir.path / "a.conf").string();
    // CRLF line ends, ";" comments, spaces around "=", a quoted value followed by a comment, a
    // repeated key, an unquoted comma and hex escapes longer than two digits.
    test::writeBytes(path, "; komentarz\r\n[1.0]\r\n  portname = \"COM 3\" ; port\r\nbaud=19200\r\nbaud=4800\r\n"
                           "lista=a, b\r\nkod=\\x105\\x119\r\n");
    const IniFile ini = IniFile::read(path);
    EXPECT_EQ(ini.value("1.0", "portname")->text, "COM 3");
    // When a key repeats, the last value wins.
    EXPECT_EQ(ini.value("1.0", "baud")->text, "4800");
    // An unquoted comma makes the value a List.
    EXPECT_EQ(ini.value("1.0", "lista")->kind, IniValue::Kind::List);
    // Each hex escape, whatever its length, gives one letter.
    EXPECT_EQ(ini.value("1.0", "kod")->text, "ąę");
    EXPECT_FALSE(ini.value("1.0", "brak"));
    // A key found only in another group is absent.
    EXPECT_FALSE(ini.value("2.0", "baud"));
}

} // namespace
