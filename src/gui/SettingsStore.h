#pragma once
// The program's configuration: ten values kept in the settings store, read
// once at start and written once at the end. On Linux the store is the INI
// file "$XDG_CONFIG_HOME/KWOR S.C./Zelny 4.conf", group "1.0"; on Windows the
// registry key "Software\KWOR S.C.\Zelny 4\1.0" of the local machine.
#include "app/StoredSettings.h"

#include <QSettings>
#include <QString>

namespace zelny {

class SettingsStore {
public:
    SettingsStore(QString location, QSettings::Format format);

    // The platform's store: the INI file under the user's configuration
    // folder (XDG_CONFIG_HOME) on Linux.
    static SettingsStore platformDefault();

    // Reads the ten values. A missing value is written with its default; a
    // missing "Kasa" marks the first run. A value of the wrong type, or a
    // store that cannot be read, raises EZelnyError and nothing is written.
    void load();
    // Writes all ten values from memory. Raises EZelnyError when the store
    // cannot be written.
    void save() const;

    const QString& location() const { return location_; }
    // "Zelny4.INI" beside the settings file: window placement and the like.
    QString placementFile() const;

    StoredSettings values;
    bool firstRun = true;

private:
    QString location_;
    QSettings::Format format_;
};

} // namespace zelny
