#pragma once
// Where the configuration values are kept: the INI file on Linux, the
// registry on Windows. SettingsStore holds the rules (defaults, types, the
// first run); a storage only reads and writes named values of one key.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelny {

struct StoredValue {
    enum class Kind {
        Number, // a 32-bit integer value (the registry's DWORD)
        Text,   // a text; the INI file keeps numbers this way too
        Other   // a list, binary data or another kind no setting uses
    };
    Kind kind = Kind::Text;
    std::int64_t number = 0;
    std::string text;

    static StoredValue ofNumber(std::int64_t n) { return {Kind::Number, n, {}}; }
    static StoredValue ofText(std::string t) { return {Kind::Text, 0, std::move(t)}; }
};

using StoredValues = std::map<std::string, StoredValue>;

class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;
    // Every value of the program's key, by name; none when there is no key
    // yet. Raises EZelnyError when the storage cannot be read.
    virtual StoredValues readValues() const = 0;
    // Stores the values in the order given, keeping every other value.
    // Raises EZelnyError when the storage cannot be written.
    virtual void writeValues(const std::vector<std::pair<std::string, StoredValue>>& values) = 0;
    // The values last read came from elsewhere than where they are written
    // (the registry's local-machine key): they are to be written at once.
    virtual bool carriedOver() const { return false; }
    // Where the values are, as the person is told: a file path or a key.
    virtual std::string location() const = 0;
    // "Zelny4.INI", which keeps the windows' placement.
    virtual std::string placementFile() const = 0;
};

// The INI file at path, group "1.0"; "Zelny4.INI" beside it.
std::shared_ptr<SettingsStorage> iniSettingsStorage(std::string path);

// This platform's storage for the user (SettingsStorePosix.cpp, SettingsStoreWin32.cpp).
std::shared_ptr<SettingsStorage> platformSettingsStorage();

} // namespace zelny
