// The settings store: defaults on a fresh machine, first-run detection, the
// carried-over values, wrong types, the placement file.
#include "gui/SettingsStore.h"
#include "common/Errors.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelny;

namespace {

// store() builds a store over a file inside the temporary folder, write() places raw text there
// before a load, and stored() reads values back through QSettings.
class SettingsStoreTest : public ::testing::Test {
protected:
    QString file() const { return dir.path() + "/KWOR S.C./Zelny 4.conf"; }
    SettingsStore store() const { return SettingsStore(file(), QSettings::IniFormat); }
    void write(const QString& content) {
        QDir().mkpath(dir.path() + "/KWOR S.C.");
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.toUtf8());
    }
    QVariant stored(const char* name) const {
        QSettings s(file(), QSettings::IniFormat);
        return s.value(QString("1.0/") + name);
    }
    QTemporaryDir dir;
};

// Loading with no file present marks the first run and writes all ten defaults; a second load
// finds the file and is no first run.
TEST_F(SettingsStoreTest, FreshMachineWritesTheTenDefaultsAndIsTheFirstRun) {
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

    // Compared as text as QSettings reads it back, so the true deposits flag appears as "1".
    const std::pair<const char*, QString> expected[] = {
        {"Kasa", "0"},    {"Eprom235", "0"}, {"Kaucje", "1"},    {"RaportNaPodst", "0"}, {"portname", "COM1"},
        {"baud", "9600"}, {"wToECR", "-1"},  {"wFromECR", "-1"}, {"wToZTX", "-1"},       {"wFromZTX", "-1"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(stored(name).toString(), value) << name;

    // The next start is no first run.
    SettingsStore again = store();
    again.load();
    EXPECT_FALSE(again.firstRun);
}

// One stored key is enough to rule out a first run; missing keys get their defaults, which are
// also written to the file.
TEST_F(SettingsStoreTest, OnlyKasaStoredMeansNoFirstRunAndTheOthersGetDefaults) {
    write("[1.0]\nKasa=3\n");
    SettingsStore s = store();
    s.load();
    EXPECT_FALSE(s.firstRun);
    EXPECT_EQ(s.values.kasa, 3);
    EXPECT_EQ(s.values.baud, 9600);
    EXPECT_EQ(stored("baud").toString(), "9600");
    EXPECT_EQ(stored("wFromZTX").toString(), "-1");
    EXPECT_EQ(stored("Kasa").toString(), "3");
}

// Values the test never changes, 5 and 77 and the port, are written back unchanged beside the
// changed baud.
TEST_F(SettingsStoreTest, CarriedOverValuesSurviveARun) {
    write("[1.0]\nKasa=1\nwToECR=5\nwFromZTX=77\nportname=/dev/ttyUSB0\n");
    SettingsStore s = store();
    s.load();
    s.values.baud = 19200;
    s.save();
    EXPECT_EQ(stored("wToECR").toInt(), 5);
    EXPECT_EQ(stored("wFromZTX").toInt(), 77);
    EXPECT_EQ(stored("portname").toString(), "/dev/ttyUSB0");
    EXPECT_EQ(stored("baud").toInt(), 19200);
}

// The error names the key in quotes, and the file stays byte for byte as it was: no defaults are
// written once a value fails.
TEST_F(SettingsStoreTest, AValueOfTheWrongTypeStopsAndChangesNothing) {
    const QString content = "[1.0]\nKasa=0\nbaud=szybko\n";
    write(content);
    SettingsStore s = store();
    try {
        s.load();
        FAIL() << "no error";
    } catch (const EZelnyError& e) {
        EXPECT_NE(std::string(e.what()).find("\"baud\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("niepoprawny typ"), std::string::npos) << e.what();
    }
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), content);
}

// 99999999999 is beyond the 32-bit maximum of 2147483647, so it is rejected rather than cut down.
TEST_F(SettingsStoreTest, ANumberBeyond32BitsIsTheWrongType) {
    write("[1.0]\nKasa=99999999999\n");
    SettingsStore s = store();
    EXPECT_THROW(s.load(), EZelnyError);
}

TEST_F(SettingsStoreTest, AListWhereAPortNameBelongsIsTheWrongType) {
    // In QSettings' INI text an unquoted comma makes the value a list.
    write("[1.0]\nportname=COM1, COM2\n");
    SettingsStore s = store();
    EXPECT_THROW(s.load(), EZelnyError);
}

// Load still succeeds with a file blocking the folder; the error comes only from save.
TEST_F(SettingsStoreTest, ASettingsFolderThatCannotBeWrittenIsReportedOnSave) {
    SettingsStore s(dir.path() + "/plik/Zelny 4.conf", QSettings::IniFormat);
    QFile blocker(dir.path() + "/plik");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    s.load();
    EXPECT_THROW(s.save(), EZelnyError);
}

// The placement file sits in the same folder under its own name, Zelny4.INI.
TEST_F(SettingsStoreTest, PlacementFileSitsBesideTheSettings) {
    EXPECT_EQ(store().placementFile(), dir.path() + "/KWOR S.C./Zelny4.INI");
}

TEST(SettingsStorePlatform, FollowsXdgConfigHome) {
    QTemporaryDir dir;
    // The variable stays set for the rest of the test process.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(SettingsStore::platformDefault().location(), dir.path() + "/KWOR S.C./Zelny 4.conf");
}

} // namespace
