// The settings file is shared with files QSettings wrote and reads: what one
// writes, the other reads back unchanged.
#include "app/IniFile.h"
#include "app/SettingsStore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelny;

namespace {

// Covers separators, surrounding spaces, quotes and backslashes, a leading @, control characters,
// Polish letters and the empty string; "\x01" "A" is split so the hex escape stops after 01.
const char* const kTexts[] = {"COM1",       "/dev/ttyUSB0", "a,b;c=d", "  spacje  ", "cudzy\"słów\\",
                              "@!PKABC!@", "@@x",           "\t1\n2\x01" "A", "zażółć gęślą", ""};

// A new store per text overwrites the same file, and each text must read back exactly through
// QSettings under the lowercase keys.
TEST(SettingsFileFormat, WhatTheStoreWritesQSettingsReads) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/Zelny 4.conf").toStdString();
    for (const char* text : kTexts) {
        SettingsStore store(path);
        store.values.portName = text;
        store.values.baud = 4800;
        store.save();
        QSettings s(QString::fromStdString(path), QSettings::IniFormat);
        EXPECT_EQ(s.value("1.0/portname").toString().toStdString(), text);
        EXPECT_EQ(s.value("1.0/baud").toInt(), 4800);
    }
}

TEST(SettingsFileFormat, WhatQSettingsWritesTheStoreReads) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Zelny 4.conf";
    for (const char* text : kTexts) {
        {
            // Scoped so QSettings writes the file before the store reads it; the extra list group
            // checks that the store's reader keeps its kind.
            QSettings s(path, QSettings::IniFormat);
            s.setValue("1.0/portname", QString::fromUtf8(text));
            s.setValue("1.0/Kasa", 2);
            s.setValue("1.0/Kaucje", false);
            s.setValue("inne/lista", QStringList{"x", "y"});
        }
        SettingsStore store(path.toStdString());
        store.read();
        EXPECT_EQ(store.values.portName, text);
        EXPECT_EQ(store.values.kasa, 2);
        // A false written by QSettings must read back as false.
        EXPECT_FALSE(store.values.kaucje);
        EXPECT_EQ(IniFile::read(path.toStdString()).value("inne", "lista")->kind, IniValue::Kind::List);
    }
}

} // namespace
