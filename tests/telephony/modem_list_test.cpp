// The modem list: its file kept whole, each modem's identifier stable, and
// every unusable entry refused with a message.
#include "telephony/ModemList.h"

#include "common/Errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zelny {
namespace {

// Tests the modem list: writing it to a file and reading it back, editing and removing entries by
// identifier, refusing unusable settings, reporting a damaged file with its line number, and
// applying a connection block to one modem's settings. Before each test the fixture creates a
// temporary directory named after the process, and it deletes that directory afterwards. Every
// call to file() writes to the same Modemy.ini, replacing the text of the call before. named()
// builds settings that pass modemSettingsProblem, so each test changes only what it is checking.
class ModemListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time from sharing
        // or deleting each other's directory.
        dir = std::filesystem::temp_directory_path() / ("zelny4-modems-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string file(const std::string& text) {
        const auto path = dir / "Modemy.ini";
        // Binary mode writes the bytes exactly as given, with no newline translation, so the line
        // counts that read reports match the test text.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path dir;
};

ModemSettings named(std::string name, std::string port = "COM2") {
    ModemSettings m;
    m.name = std::move(name);
    m.port = std::move(port);
    return m;
}

TEST_F(ModemListTest, WrittenListReadsBackWithItsIdentifiers) {
    ModemList list;
    const auto first = list.add(named("Biuro"));
    ModemSettings usb = named("Modem USB ł", "/dev/ttyUSB0");
    usb.tone = false;
    usb.waitForDialTone = false;
    usb.speaker = false;
    usb.baud = 19200;
    usb.initString = "ATZ &C1";
    const auto second = list.add(usb);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    // The "sub" directory does not exist yet, so write has to create the parent directory itself.
    const std::string path = (dir / "sub" / "Modemy.ini").string();
    list.write(path);
    // No file with the ".tmp" suffix may be left next to the written list.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    const ModemList back = ModemList::read(path);
    EXPECT_EQ(back.modems(), list.modems());
    // The lookup matches "Modem USB ł" when given "modem usb ł", so names compare without regard
    // to letter case.
    EXPECT_EQ(back.findByName("modem usb ł")->id, second);
    // Reading a file that does not exist gives an empty list rather than an error.
    EXPECT_EQ(ModemList::read((dir / "none.ini").string()).modems().size(), 0u);
}

TEST_F(ModemListTest, EditingKeepsTheIdentifierAndRefusesClashes) {
    ModemList list;
    const auto id = list.add(named("Biuro"));
    list.add(named("Sklep"));
    // This copy keeps the identifier, and replace uses that identifier to find the entry to
    // overwrite.
    ModemSettings edited = *list.findById(id);
    edited.port = "/dev/ttyACM0";
    list.replace(edited);
    EXPECT_EQ(list.findById(id)->port, "/dev/ttyACM0");
    // Replacing an entry keeps its place: the first modem added is still first.
    EXPECT_EQ(list.modems().front().id, id);
    // "SKLEP" differs from the existing "Sklep" only in case, so the renamed entry clashes and
    // replace throws, just as adding "biuro" clashes with "Biuro".
    edited.name = "SKLEP";
    EXPECT_THROW(list.replace(edited), EZelnyError);
    EXPECT_THROW(list.add(named("biuro")), EZelnyError);
    list.remove(id);
    EXPECT_EQ(list.findById(id), nullptr);
    // Once the identifier is removed, replacing it throws instead of adding the modem again.
    EXPECT_THROW(list.replace(edited), EZelnyError);
}

TEST_F(ModemListTest, UnusableSettingsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(ModemSettings&)> change;
    };
    // Each case breaks one field of otherwise valid settings, and the init string must be a single
    // AT command with no ';' and no carriage return.
    const std::vector<Case> cases = {
        {"no name", [](ModemSettings& m) { m.name.clear(); }},
        {"no port", [](ModemSettings& m) { m.port.clear(); }},
        {"odd speed", [](ModemSettings& m) { m.baud = 2000; }},
        {"init without AT", [](ModemSettings& m) { m.initString = "Z"; }},
        {"init with a second command", [](ModemSettings& m) { m.initString = "ATZ;D123"; }},
        {"init with a line end", [](ModemSettings& m) { m.initString = "ATZ\rATD1"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModemSettings m = named("Biuro");
        EXPECT_TRUE(modemSettingsProblem(m).empty());
        c.change(m);
        EXPECT_FALSE(modemSettingsProblem(m).empty());
        ModemList list;
        // The refused add throws and leaves the list empty.
        EXPECT_THROW(list.add(m), EZelnyError);
        EXPECT_TRUE(list.modems().empty());
    }
}

TEST_F(ModemListTest, DamagedFileIsReportedWithItsLine) {
    // Nine lines make one valid record, and Id is read as hexadecimal, so 0000002A gives 42.
    const std::string good = "[Modem]\nId=0000002A\nNazwa=Biuro\nPort=COM2\nPredkosc=9600\n"
                             "Inicjalizacja=AT&F\nWybieranie=tonowe\nCzekajNaSygnal=1\nGlosnik=0\n";
    EXPECT_EQ(ModemList::read(file(good)).modems().front().id, 42u);
    EXPECT_FALSE(ModemList::read(file(good)).modems().front().speaker);
    for (const auto& [text, line] : std::vector<std::pair<std::string, int>>{
             {"Nazwa=Biuro\n", 1},
             {good + "Glosnik=tak\n", 10},
             {good + good, 10}, // the same identifier twice
             {"[Modem]\nNazwa=Bez numeru\nPort=COM1\n", 1}}) {
        SCOPED_TRACE(text);
        try {
            ModemList::read(file(text));
            ADD_FAILURE() << "accepted";
        } catch (const EZelnyError& e) {
            // The error text must name the line as "(wiersz N)".
            EXPECT_NE(std::string(e.what()).find("(wiersz " + std::to_string(line) + ")"), std::string::npos)
                << e.what();
        }
    }
}

// The encoded block carries the port, the dialing mode and the speed, but never the name or the
// identifier. An empty block changes nothing, and a block with an unknown key throws without
// applying even its valid Port line.
TEST(DevConfig, BlockCarriesTheConnectionPropertiesOnly) {
    ModemSettings source = named("Biuro", "/dev/ttyUSB1");
    source.tone = false;
    source.baud = 4800;
    ModemSettings target = named("Inny");
    target.id = 7;
    applyDevConfig(target, encodeDevConfig(source));
    EXPECT_EQ(target.name, "Inny");
    EXPECT_EQ(target.id, 7u);
    EXPECT_EQ(target.port, "/dev/ttyUSB1");
    EXPECT_FALSE(target.tone);
    EXPECT_EQ(target.baud, 4800);
    const ModemSettings before = target;
    applyDevConfig(target, "");
    EXPECT_EQ(target, before);
    EXPECT_THROW(applyDevConfig(target, "Port=COM3\nNieznane=1\n"), EZelnyError);
    EXPECT_EQ(target, before); // a bad block changes nothing
}

} // namespace
} // namespace zelny
