/*
 * Windows storage for the settings and for the .ZTX file class, through the wide-character
 * registry functions. Text passes between UTF-8 and UTF-16 through wide and utf8, and Key closes
 * the handle it holds when it goes out of scope. RegistrySettingsStorage reads every named value
 * under subKey of HKEY_CURRENT_USER. Only when that yields nothing does it read
 * HKEY_LOCAL_MACHINE, recording this in fromMachine_ so that location and carriedOver report it
 * until the next write. Writes go to the user's key only: numbers as REG_DWORD, everything else as
 * REG_SZ.
 */
#include "app/RegistrySettings.h"

#include "common/UserFolders.h"
#include "common/Errors.h"
#include "common/Format.h"

#include <cstring>
#include <shlobj.h> // SHChangeNotify
#include <system_error>
#include <vector>
#include <windows.h>

namespace zelny {

namespace {

std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call, with no buffer, returns the length needed in wide characters, and the second
    // call fills it. The byte count is given explicitly, so no terminator is added.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    // Same two-call pattern as wide: measure first, then convert into a buffer of that size.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::string systemText(LSTATUS status) {
    // system_category turns a Windows error code into its message text.
    return std::system_category().message(static_cast<int>(status));
}

class Key {
public:
    Key() = default;
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    // out lends the handle's address to the calls that open or create a key. Since copying is
    // deleted, the destructor is the only place the handle is closed.
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// A string value with its terminating null, as the registry keeps it.
LSTATUS setText(HKEY key, const std::wstring& name, const std::wstring& text) {
    // An empty name selects the key's default value. The size is in bytes and includes the null;
    // for example, "ab" takes 3 × 2 = 6 bytes.
    return RegSetValueExW(key, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

StoredValue decode(DWORD type, const std::vector<BYTE>& data, DWORD size) {
    // Only a REG_DWORD of exactly four bytes is read as a number, and its bits are taken as a
    // signed 32-bit value.
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD n = 0;
        std::memcpy(&n, data.data(), sizeof n);
        return StoredValue::ofNumber(static_cast<std::int32_t>(n)); // -1 is kept as 0xFFFFFFFF
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // size is in bytes, so dividing by sizeof(wchar_t) gives characters. Trailing nulls stored
        // with the string are dropped; for example, 6 bytes holding "ab" and a null give "ab".
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return StoredValue::ofText(utf8(text));
    }
    // Any other type, or a DWORD of the wrong size, becomes kind Other with no text.
    return {StoredValue::Kind::Other, 0, {}};
}

class RegistrySettingsStorage final : public SettingsStorage {
public:
    explicit RegistrySettingsStorage(std::string subKey) : subKey_(std::move(subKey)) {}

    StoredValues readValues() const override {
        // fromMachine_ is mutable because readValues is const but must record where the values
        // came from.
        fromMachine_ = false;
        StoredValues values = readKey(HKEY_CURRENT_USER);
        // A user key that exists but holds no named values also falls back to the machine key.
        if (!values.empty()) return values;
        values = readKey(HKEY_LOCAL_MACHINE);
        fromMachine_ = !values.empty();
        return values;
    }

    void writeValues(const std::vector<std::pair<std::string, StoredValue>>& values) override {
        Key key;
        LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, wide(subKey_).c_str(), 0, nullptr, 0,
                                         KEY_SET_VALUE, nullptr, key.out(), nullptr);
        // The loop stops at the first failed write; values written before it stay written.
        for (auto it = values.begin(); status == ERROR_SUCCESS && it != values.end(); ++it) {
            const std::wstring name = wide(it->first);
            if (it->second.kind == StoredValue::Kind::Number) {
                // The number is narrowed to 32 bits and its bits stored as a DWORD, the reverse of
                // decode.
                const DWORD n = static_cast<DWORD>(static_cast<std::int32_t>(it->second.number));
                status = RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD,
                                        reinterpret_cast<const BYTE*>(&n), sizeof n);
            } else {
                status = setText(key.get(), name, wide(it->second.text));
            }
        }
        if (status != ERROR_SUCCESS)
            throw EZelnyError(formatText("Nie mogę zapisać klucza rejestru \"%s\": %s",
                                         {userLocation(), systemText(status)}));
        // After a successful write the values live in the user's key, so location names it and
        // carriedOver turns false.
        fromMachine_ = false;
    }

    bool carriedOver() const override { return fromMachine_; }

    std::string location() const override {
        return fromMachine_ ? "HKEY_LOCAL_MACHINE\\" + subKey_ : userLocation();
    }

    std::string placementFile() const override {
        return (userConfigFolder() / "KWOR S.C." / "Zelny 4" / "Zelny4.INI").string();
    }

private:
    std::string userLocation() const { return "HKEY_CURRENT_USER\\" + subKey_; }

    StoredValues readKey(HKEY root) const {
        const std::string where =
            (root == HKEY_CURRENT_USER ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") + subKey_;
        Key key;
        LSTATUS status = RegOpenKeyExW(root, wide(subKey_).c_str(), 0, KEY_QUERY_VALUE, key.out());
        // A missing key reads as no values; any other failure to open it throws, naming the root.
        if (status == ERROR_FILE_NOT_FOUND) return {};
        const auto fail = [&](LSTATUS s) {
            throw EZelnyError(formatText("Nie mogę odczytać ustawień programu z klucza rejestru \"%s\": %s",
                                         {where, systemText(s)}));
        };
        if (status != ERROR_SUCCESS) fail(status);
        DWORD count = 0, longestName = 0, longestData = 0;
        status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                  &longestName, &longestData, nullptr, nullptr);
        if (status != ERROR_SUCCESS) fail(status);
        StoredValues values;
        // The name buffer holds the longest name plus a null, in characters, and the data buffer
        // the longest data plus one wide character, in bytes. Both sizes are reset on each pass
        // because RegEnumValueW overwrites them with the lengths it read.
        std::wstring name(longestName + 1, L'\0');
        std::vector<BYTE> data(longestData + sizeof(wchar_t));
        for (DWORD i = 0; i < count; ++i) {
            DWORD nameSize = static_cast<DWORD>(name.size());
            DWORD dataSize = static_cast<DWORD>(data.size());
            DWORD type = 0;
            status =
                RegEnumValueW(key.get(), i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
            // The values ran out before the count taken above; the loop ends with what was read.
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status != ERROR_SUCCESS) fail(status);
            if (nameSize == 0) continue; // the key's default value names no setting
            // nameSize excludes the null, so substr takes exactly the name.
            values[utf8(name.substr(0, nameSize))] = decode(type, data, dataSize);
        }
        return values;
    }

    std::string subKey_;
    mutable bool fromMachine_ = false;
};

} // namespace

std::shared_ptr<SettingsStorage> registrySettingsStorage(const std::string& subKey) {
    return std::make_shared<RegistrySettingsStorage>(subKey);
}

std::shared_ptr<SettingsStorage> platformSettingsStorage() {
    return registrySettingsStorage(kSettingsKey);
}

bool registerDocumentClass(const std::string& executablePath, const std::string& classesKey) {
    // Each key is created, or opened if present, under HKEY_CURRENT_USER\classesKey, and its
    // default value is set to text.
    const auto setDefault = [&](const std::string& subKey, const std::string& text) {
        Key key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, wide(classesKey + "\\" + subKey).c_str(), 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, key.out(), nullptr) != ERROR_SUCCESS)
            return false;
        return setText(key.get(), L"", wide(text)) == ERROR_SUCCESS;
    };
    bool ok = setDefault(".ZTX", "Zelny 4");
    // Putting ok after the call makes every key be written even when an earlier one failed.
    ok = setDefault("Zelny 4", "Plik Zelny 4") && ok;
    ok = setDefault("Zelny 4\\DefaultIcon", executablePath + ",0") && ok;
    // The shell is told of the association change only when all three writes succeeded.
    if (ok) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return ok;
}

} // namespace zelny
