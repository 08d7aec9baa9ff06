// The settings in an INI file, group "1.0", in the format QSettings writes.
#include "app/IniFile.h"
#include "app/SettingsStorage.h"

namespace zelny {

namespace {

constexpr const char* kGroup = "1.0";
// Only these ten names are read. Any other key in group "1.0" is left out of readValues but
// survives a save, because writeValues rereads the file and setText keeps what it does not touch.
constexpr const char* kNames[] = {"Kasa", "Eprom235", "Kaucje",   "RaportNaPodst", "portname",
                                  "baud", "wToECR",   "wFromECR", "wToZTX",        "wFromZTX"};

class IniSettingsStorage final : public SettingsStorage {
public:
    explicit IniSettingsStorage(std::string path) : path_(std::move(path)) {}

    StoredValues readValues() const override {
        const IniFile file = IniFile::read(path_);
        StoredValues values;
        for (const char* name : kNames) {
            const auto v = file.value(kGroup, name);
            if (!v) continue;
            // A value the file holds as something other than plain text becomes a StoredValue of
            // kind Other, with number 0 and the stored text as it stands.
            values[name] = v->kind == IniValue::Kind::Text
                               ? StoredValue::ofText(v->text)
                               : StoredValue{StoredValue::Kind::Other, 0, v->text};
        }
        return values;
    }

    void writeValues(const std::vector<std::pair<std::string, StoredValue>>& values) override {
        // Reading first keeps every group and key this storage does not set. A missing file reads
        // as empty, so the first save creates it.
        IniFile file = IniFile::read(path_);
        for (const auto& [name, value] : values)
            file.setText(kGroup, name,
                         value.kind == StoredValue::Kind::Number ? std::to_string(value.number) : value.text);
        file.write(path_);
    }

    std::string location() const override { return path_; }

    std::string placementFile() const override {
        // The placement file sits in the same folder as the settings file.
        return (std::filesystem::path(path_).parent_path() / "Zelny4.INI").string();
    }

private:
    std::string path_;
};

} // namespace

std::shared_ptr<SettingsStorage> iniSettingsStorage(std::string path) {
    return std::make_shared<IniSettingsStorage>(std::move(path));
}

} // namespace zelny
