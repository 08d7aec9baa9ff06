/*
 * Turns the storage's named values into the ten StoredSettings fields and back. read() passes
 * every value through readInt or readString, which raise EZelnyError for a wrong type, then fills
 * in defaults and notes whether "Kasa" and the other values were present. load() uses those notes
 * to decide whether to write at once. save() writes allValues, which leaves out "Kasa" while
 * firstRun holds, and rewraps a storage failure into a message that names the location.
 */
#include "app/SettingsStore.h"

#include "common/Errors.h"
#include "common/Format.h"

#include <charconv>
#include <limits>
#include <optional>

namespace zelny {

namespace {

// formatText fills the %s marks in order with the name, the expected type and the location; "\r"
// is the message's line break.
[[noreturn]] void wrongType(const std::string& location, const char* name, const char* expected) {
    throw EZelnyError(
        formatText("Wartość \"%s\" w ustawieniach programu ma niepoprawny typ (oczekiwano: %s).\r"
                   "Ustawienia: %s",
                   {name, expected, location}));
}

const StoredValue* find(const StoredValues& values, const char* name) {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

// A stored integer, or nothing when the value is missing.
std::optional<int> readInt(const StoredValues& values, const std::string& location, const char* name) {
    // Number values are accepted only inside int's range; a larger one falls through to wrongType,
    // because its kind is not Text.
    const StoredValue* v = find(values, name);
    if (!v) return std::nullopt;
    if (v->kind == StoredValue::Kind::Number && v->number >= std::numeric_limits<int>::min() &&
        v->number <= std::numeric_limits<int>::max())
        return static_cast<int>(v->number);
    if (v->kind == StoredValue::Kind::Text) {
        std::string_view text = v->text;
        // Trimming blanks and tabs lets " 42\t" read as 42.
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        // A value stored as a truth value by another writer counts as 1 or 0.
        if (text == "true") return 1;
        if (text == "false") return 0;
        // std::from_chars does not take a leading plus, so it is dropped here: "+42" reads as 42.
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        int result = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
        // The whole text must be consumed, so "12x" stops at "x" and is rejected; a text that was
        // empty or only blanks is rejected too.
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return result;
    }
    // Reached for the Other kind, for an out-of-range Number, or for text that is not an integer.
    wrongType(location, name, "liczba całkowita");
}

std::optional<std::string> readString(const StoredValues& values, const std::string& location, const char* name) {
    const StoredValue* v = find(values, name);
    if (!v) return std::nullopt;
    // A Number stored under a text name counts as a wrong type and is not converted.
    if (v->kind != StoredValue::Kind::Text) wrongType(location, name, "tekst");
    return v->text;
}

// Without "Kasa" while the first run is unfinished: its absence is what makes
// the next start a first run again.
std::vector<std::pair<std::string, StoredValue>> allValues(const StoredSettings& v, bool firstRun) {
    std::vector<std::pair<std::string, StoredValue>> out;
    // Every integer, including the kaucje flag as 1 or 0, is written with the Number kind; only
    // portname is written as Text.
    const auto number = [&](const char* name, int value) { out.emplace_back(name, StoredValue::ofNumber(value)); };
    if (!firstRun) number("Kasa", v.kasa);
    number("Eprom235", v.eprom235);
    number("Kaucje", v.kaucje ? 1 : 0);
    number("RaportNaPodst", v.raportNaPodst);
    out.emplace_back("portname", StoredValue::ofText(v.portName));
    number("baud", v.baud);
    number("wToECR", v.wToECR);
    number("wFromECR", v.wFromECR);
    number("wToZTX", v.wToZTX);
    number("wFromZTX", v.wFromZTX);
    return out;
}

} // namespace

// A path-only construction always uses the INI storage, even on Windows.
SettingsStore::SettingsStore(std::string location) : storage_(iniSettingsStorage(std::move(location))) {}

SettingsStore::SettingsStore(std::shared_ptr<SettingsStorage> storage) : storage_(std::move(storage)) {}

SettingsStore SettingsStore::platformDefault() {
    return SettingsStore(platformSettingsStorage());
}

// The list sits in the placement file's folder: for "/x/Zelny4.INI" this gives "/x/Modemy.ini".
std::string SettingsStore::modemListFile() const {
    return (std::filesystem::path(placementFile()).parent_path() / "Modemy.ini").string();
}

std::string SettingsStore::registerListFile() const {
    return (std::filesystem::path(placementFile()).parent_path() / "kasy.ini").string();
}

void SettingsStore::read() {
    const StoredValues stored = storage_->readValues();
    const std::string where = storage_->location(); // after reading: the key the values came from

    // Every value is checked before any is taken, so a file that holds a
    // wrong value changes nothing in memory.
    const StoredSettings defaults;
    StoredSettings v;
    const auto kasa = readInt(stored, where, "Kasa");
    const auto eprom = readInt(stored, where, "Eprom235");
    const auto kaucje = readInt(stored, where, "Kaucje");
    const auto raport = readInt(stored, where, "RaportNaPodst");
    const auto port = readString(stored, where, "portname");
    const auto baud = readInt(stored, where, "baud");
    const auto toEcr = readInt(stored, where, "wToECR");
    const auto fromEcr = readInt(stored, where, "wFromECR");
    const auto toZtx = readInt(stored, where, "wToZTX");
    const auto fromZtx = readInt(stored, where, "wFromZTX");

    // A missing value takes the default of a freshly built StoredSettings: for example, no "baud"
    // gives 9600.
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

    // A "Kasa" of the wrong type has already raised above, so firstRun depends only on the value
    // being absent.
    firstRun = !kasa.has_value();
    // Each optional counts as true only when its value was present.
    allButKasa_ = eprom && kaucje && raport && port && baud && toEcr && fromEcr && toZtx && fromZtx;
    complete_ = kasa && allButKasa_;
    values = v;
}

void SettingsStore::load() {
    read();
    // A first run has every value but "Kasa" written at once.
    if ((complete_ || (firstRun && allButKasa_)) && !storage_->carriedOver()) return;
    try {
        save();
    } catch (const EZelnyError&) {
    }
}

void SettingsStore::save() const {
    try {
        // Once firstRun is false, "Kasa" is written along with the others.
        storage_->writeValues(allValues(values, firstRun));
    } catch (const EZelnyError&) {
        // The storage's own error text is replaced by one that names where the values live.
        throw EZelnyError(formatText(
            "Nie mogę zapisać ustawień programu w \"%s\".\rZmiany konfiguracji z tej sesji nie zostały "
            "zachowane.",
            {storage_->location()}));
    }
}

} // namespace zelny
