// The settings in the Windows registry: a first run on an empty key, values
// carried over once from the local-machine key into the user's, value types,
// and a value of the wrong type stopping the start with its message. Each
// test works on a key of its own, removed afterwards.
#include "app/RegistrySettings.h"
#include "app/SettingsStore.h"
#include "common/Errors.h"
#include "docfile/FileIo.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace zelny;

namespace {

class RegistrySettingsTest : public ::testing::Test {
protected:
    // The process id and test name give each test a key of its own, so parallel runs cannot share
    // values.
    const std::string subKey = "Software\\KWOR S.C. test\\" + std::to_string(currentProcessId()) + "\\" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    SettingsStore store() const { return SettingsStore(registrySettingsStorage(subKey)); }

    // Removes the whole test root from both hives, whatever a test created under it.
    void TearDown() override {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            RegDeleteTreeA(root, "Software\\KWOR S.C. test");
    }

    // Creates the key if it is missing. EXPECT is used here because gtest allows ASSERT only in
    // functions that return void.
    static HKEY open(HKEY root, const std::string& key) {
        HKEY h = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        return h;
    }
    void setNumber(HKEY root, const char* name, DWORD n) const {
        HKEY h = open(root, subKey);
        RegSetValueExA(h, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
        RegCloseKey(h);
    }
    void setText(HKEY root, const char* name, const std::string& text) const {
        HKEY h = open(root, subKey);
        // The size counts the terminating NUL, which REG_SZ data carry.
        RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(h);
    }
    // "<brak>", "dword:N" or "sz:TEXT" as the user's key holds the value.
    std::string userValue(const char* name) const { return valueIn(HKEY_CURRENT_USER, subKey, name); }

    static std::string valueIn(HKEY root, const std::string& key, const char* name) {
        char data[256] = {};
        // One byte is held back, so the buffer stays NUL-terminated even when the value fills the
        // rest.
        DWORD size = sizeof data - 1, type = 0;
        if (RegGetValueA(root, key.c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, data, &size) !=
            ERROR_SUCCESS)
            return "<brak>";
        if (type == REG_DWORD)
            return "dword:" + std::to_string(static_cast<int>(*reinterpret_cast<DWORD*>(data)));
        if (type == REG_SZ) return std::string("sz:") + data;
        return "type:" + std::to_string(type);
    }
};

TEST_F(RegistrySettingsTest, FirstRunOnAnEmptyKeyWritesTheDefaultsInTheirTypesButKasa) {
    SettingsStore s = store();
    s.load();
    EXPECT_TRUE(s.firstRun);
    EXPECT_EQ(s.values.kasa, 0);
    EXPECT_TRUE(s.values.kaucje);
    // Kasa is written only once the first run is over.
    EXPECT_EQ(userValue("Kasa"), "<brak>");
    EXPECT_EQ(userValue("Kaucje"), "dword:1");
    EXPECT_EQ(userValue("portname"), "sz:COM1");
    EXPECT_EQ(userValue("baud"), "dword:9600");
    // The default -1 is stored as a DWORD and reads back as -1 through the int cast.
    EXPECT_EQ(userValue("wToECR"), "dword:-1");

    s.firstRun = false; // the configuration dialog's OK
    s.values.kasa = 3;
    s.values.portName = "COM4";
    s.save();
    SettingsStore again = store();
    again.load();
    EXPECT_FALSE(again.firstRun);
    EXPECT_EQ(again.values.kasa, 3);
    EXPECT_EQ(again.values.portName, "COM4");
    // The location names the hive and the test's own key.
    EXPECT_EQ(again.location(), "HKEY_CURRENT_USER\\" + subKey);
}

TEST_F(RegistrySettingsTest, LocalMachineValuesAreCarriedOverOnceIntoTheUsersKey) {
    setNumber(HKEY_LOCAL_MACHINE, "Kasa", 2);
    setText(HKEY_LOCAL_MACHINE, "portname", "COM3");
    setNumber(HKEY_LOCAL_MACHINE, "wToECR", 5);
    SettingsStore s = store();
    s.load();
    // Values found in the local-machine key count as stored settings, so this is not a first run.
    EXPECT_FALSE(s.firstRun);
    EXPECT_EQ(s.values.kasa, 2);
    EXPECT_EQ(s.values.portName, "COM3");
    EXPECT_EQ(s.values.baud, 9600);
    EXPECT_EQ(userValue("Kasa"), "dword:2");
    EXPECT_EQ(userValue("portname"), "sz:COM3");
    EXPECT_EQ(userValue("wToECR"), "dword:5");
    // baud was missing from both keys, so its default is written to the user's key.
    EXPECT_EQ(userValue("baud"), "dword:9600");

    // From now on the user's key rules; the local-machine key is left as it was.
    setNumber(HKEY_LOCAL_MACHINE, "Kasa", 4);
    SettingsStore later = store();
    later.load();
    // The user's key now holds Kasa, so the later change in the local-machine key is ignored.
    EXPECT_EQ(later.values.kasa, 2);
    // Carrying values over writes nothing back to the local-machine key.
    EXPECT_EQ(valueIn(HKEY_LOCAL_MACHINE, subKey, "baud"), "<brak>");
}

TEST_F(RegistrySettingsTest, AllValuesInTheLocalMachineKeyAreCarriedOverToo) {
    const char* numbers[] = {"Kasa",   "Eprom235", "Kaucje", "RaportNaPodst", "baud",
                             "wToECR", "wFromECR", "wToZTX", "wFromZTX"};
    for (const char* name : numbers)
        setNumber(HKEY_LOCAL_MACHINE, name, 1);
    setText(HKEY_LOCAL_MACHINE, "portname", "COM2");
    SettingsStore s = store();
    s.load();
    EXPECT_EQ(userValue("wFromZTX"), "dword:1");
    EXPECT_EQ(userValue("portname"), "sz:COM2");
}

TEST_F(RegistrySettingsTest, AValueOfTheWrongTypeStopsTheStartWithItsMessage) {
    struct Case {
        const char* name;
        bool asText;
        const char* expected;
    };
    // Kasa stored as text and portname stored as a number. Each message names the value, the type
    // it needs and the key.
    const Case cases[] = {{"Kasa", true, "liczba całkowita"}, {"portname", false, "tekst"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asText)
            setText(HKEY_CURRENT_USER, c.name, "dwa");
        else
            setNumber(HKEY_CURRENT_USER, c.name, 2);
        SettingsStore s = store();
        try {
            s.load();
            ADD_FAILURE() << "no error";
        } catch (const EZelnyError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(std::string("\"") + c.name + "\""), std::string::npos) << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            EXPECT_NE(message.find("HKEY_CURRENT_USER\\" + subKey), std::string::npos) << message;
        }
        // Nothing may be written: the load checks the values before it writes any defaults.
        EXPECT_EQ(userValue("baud"), "<brak>") << "nothing may be written";
        // Each case starts from an empty key.
        RegDeleteTreeA(HKEY_CURRENT_USER, subKey.c_str());
    }
    // Binary data where a number belongs.
    HKEY h = open(HKEY_LOCAL_MACHINE, subKey);
    const BYTE data[] = {1, 2, 3};
    RegSetValueExA(h, "baud", 0, REG_BINARY, data, sizeof data);
    RegCloseKey(h);
    SettingsStore s = store();
    try {
        s.load();
        ADD_FAILURE() << "no error";
    } catch (const EZelnyError& e) {
        // The wrong value was read from the local-machine key, so the message names that key.
        EXPECT_NE(std::string(e.what()).find("HKEY_LOCAL_MACHINE\\" + subKey), std::string::npos) << e.what();
    }
}

TEST_F(RegistrySettingsTest, DocumentClassIsRegisteredForTheUser) {
    const std::string classes = "Software\\KWOR S.C. test\\Classes";
    // Written under a test key in HKEY_CURRENT_USER. The extension points to the class, the class
    // gets its description, and DefaultIcon gets the program path with icon index 0.
    ASSERT_TRUE(registerDocumentClass("C:\\Program Files\\Zelny 4\\zelny4.exe", classes));
    EXPECT_EQ(valueIn(HKEY_CURRENT_USER, classes + "\\.ZTX", ""), "sz:Zelny 4");
    EXPECT_EQ(valueIn(HKEY_CURRENT_USER, classes + "\\Zelny 4", ""), "sz:Plik Zelny 4");
    EXPECT_EQ(valueIn(HKEY_CURRENT_USER, classes + "\\Zelny 4\\DefaultIcon", ""),
              "sz:C:\\Program Files\\Zelny 4\\zelny4.exe,0");
}

TEST(RegistrySettingsPlatform, TheProgramsKeyAndPlacementFile) {
    // The real program's key and placement file; only its name is checked, not its folder.
    const SettingsStore s = SettingsStore::platformDefault();
    EXPECT_EQ(s.location(), "HKEY_CURRENT_USER\\Software\\KWOR S.C.\\Zelny 4\\1.0");
    EXPECT_NE(s.placementFile().find("Zelny4.INI"), std::string::npos);
}

} // namespace
