#include "app/SettingsStore.h"

#include "app/IniFile.h"
#include "common/Errors.h"
#include "common/Format.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace zelny {

namespace {

constexpr const char* kGroup = "1.0";

[[noreturn]] void wrongType(const std::string& location, const char* name, const char* expected) {
    throw EZelnyError(
        formatText("Wartość \"%s\" w ustawieniach programu ma niepoprawny typ (oczekiwano: %s).\r"
                   "Ustawienia: %s",
                   {name, expected, location}));
}

// A stored integer, or nothing when the value is missing.
std::optional<int> readInt(const IniFile& file, const std::string& location, const char* name) {
    const auto v = file.value(kGroup, name);
    if (!v) return std::nullopt;
    if (v->kind == IniValue::Kind::Text) {
        std::string_view text = v->text;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        // A value stored as a truth value by another writer counts as 1 or 0.
        if (text == "true") return 1;
        if (text == "false") return 0;
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        int result = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return result;
    }
    wrongType(location, name, "liczba całkowita");
}

std::optional<std::string> readString(const IniFile& file, const std::string& location, const char* name) {
    const auto v = file.value(kGroup, name);
    if (!v) return std::nullopt;
    if (v->kind != IniValue::Kind::Text) wrongType(location, name, "tekst");
    return v->text;
}

// Without "Kasa" while the first run is unfinished: its absence is what makes
// the next start a first run again.
void writeAll(IniFile& file, const StoredSettings& v, bool firstRun) {
    const auto number = [&](const char* name, int value) { file.setText(kGroup, name, std::to_string(value)); };
    if (!firstRun) number("Kasa", v.kasa);
    number("Eprom235", v.eprom235);
    number("Kaucje", v.kaucje ? 1 : 0);
    number("RaportNaPodst", v.raportNaPodst);
    file.setText(kGroup, "portname", v.portName);
    number("baud", v.baud);
    number("wToECR", v.wToECR);
    number("wFromECR", v.wFromECR);
    number("wToZTX", v.wToZTX);
    number("wFromZTX", v.wFromZTX);
}

std::filesystem::path configFolder() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".config";
    return std::filesystem::current_path() / ".config";
}

} // namespace

SettingsStore::SettingsStore(std::string location) : location_(std::move(location)) {}

SettingsStore SettingsStore::platformDefault() {
    return SettingsStore((configFolder() / "KWOR S.C." / "Zelny 4.conf").string());
}

std::string SettingsStore::placementFile() const {
    return (std::filesystem::path(location_).parent_path() / "Zelny4.INI").string();
}

std::string SettingsStore::modemListFile() const {
    return (std::filesystem::path(location_).parent_path() / "Modemy.ini").string();
}

std::string SettingsStore::registerListFile() const {
    return (std::filesystem::path(location_).parent_path() / "kasy.ini").string();
}

void SettingsStore::read() {
    const IniFile file = IniFile::read(location_);

    // Every value is checked before any is taken, so a file that holds a
    // wrong value changes nothing in memory.
    const StoredSettings defaults;
    StoredSettings v;
    const auto kasa = readInt(file, location_, "Kasa");
    const auto eprom = readInt(file, location_, "Eprom235");
    const auto kaucje = readInt(file, location_, "Kaucje");
    const auto raport = readInt(file, location_, "RaportNaPodst");
    const auto port = readString(file, location_, "portname");
    const auto baud = readInt(file, location_, "baud");
    const auto toEcr = readInt(file, location_, "wToECR");
    const auto fromEcr = readInt(file, location_, "wFromECR");
    const auto toZtx = readInt(file, location_, "wToZTX");
    const auto fromZtx = readInt(file, location_, "wFromZTX");

    v.kasa = kasa.value_or(defaults.kasa);
    v.eprom235 = eprom.value_or(defaults.eprom235);
    v.kaucje = kaucje ? *kaucje != 0 : defaults.kaucje;
    v.raportNaPodst = raport.value_or(defaults.raportNaPodst);
    v.portName = port.value_or(defaults.portName);
    v.baud = baud.value_or(defaults.baud);
    v.wToECR = toEcr.value_or(defaults.wToECR);
    v.wFromECR = fromEcr.value_or(defaults.wFromECR);
    v.wToZTX = toZtx.value_or(defaults.wToZTX);
    v.wFromZTX = fromZtx.value_or(defaults.wFromZTX);

    firstRun = !kasa.has_value();
    allButKasa_ = eprom && kaucje && raport && port && baud && toEcr && fromEcr && toZtx && fromZtx;
    complete_ = kasa && allButKasa_;
    values = v;
}

void SettingsStore::load() {
    read();
    // A first run has every value but "Kasa" written at once.
    if (complete_ || (firstRun && allButKasa_)) return;
    try {
        save();
    } catch (const EZelnyError&) {
    }
}

void SettingsStore::save() const {
    try {
        IniFile file = IniFile::read(location_);
        writeAll(file, values, firstRun);
        file.write(location_);
    } catch (const EZelnyError&) {
        throw EZelnyError(formatText(
            "Nie mogę zapisać ustawień programu w \"%s\".\rZmiany konfiguracji z tej sesji nie zostały "
            "zachowane.",
            {location_}));
    }
}

} // namespace zelny
