#pragma once
// The program's configuration: ten values kept in the settings file
// "$XDG_CONFIG_HOME/KWOR S.C./Zelny 4.conf", group "1.0", or on Windows in
// the registry key HKEY_CURRENT_USER\Software\KWOR S.C.\Zelny 4\1.0. The
// desktop program reads them at start and writes them at the end; zelny4-cli
// reads them for its defaults.
#include "app/SettingsStorage.h"
#include "app/StoredSettings.h"

#include <memory>
#include <string>

namespace zelny {

class SettingsStore {
public:
    // The settings file at location.
    explicit SettingsStore(std::string location);
    explicit SettingsStore(std::shared_ptr<SettingsStorage> storage);

    // The user's settings: the file under XDG_CONFIG_HOME, else ~/.config; on
    // Windows the registry.
    static SettingsStore platformDefault();

    // Reads the ten values, writing nothing; a missing "Kasa" marks the first
    // run and a missing value keeps its default. A value of the wrong type,
    // or settings that cannot be read, raise EZelnyError.
    void read();
    // read(), then writes the missing values with their defaults, "Kasa"
    // only once the first run is over. A file that cannot be written does not
    // stop the start: saving at the end reports it.
    void load();
    // Writes the ten values from memory ("Kasa" not while firstRun holds, so
    // an unfinished first run is repeated at the next start); the file's
    // other groups and values stay. Raises EZelnyError when the file cannot
    // be written.
    void save() const;

    std::string location() const { return storage_->location(); }
    // "Zelny4.INI" (beside the settings file; on Windows in the user's
    // application-data folder): window placement and the like.
    std::string placementFile() const { return storage_->placementFile(); }
    // "Modemy.ini" beside "Zelny4.INI": the modem list.
    std::string modemListFile() const;
    // "kasy.ini" beside "Zelny4.INI": the register list.
    std::string registerListFile() const;

    StoredSettings values;
    bool firstRun = true;

private:
    std::shared_ptr<SettingsStorage> storage_;
    bool complete_ = false;   // every value was in the file
    bool allButKasa_ = false; // every value but "Kasa" was
};

} // namespace zelny
