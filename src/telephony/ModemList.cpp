/*
 * Stores the modem list as INI-style text: each "[Modem]" section holds Id, Nazwa and the
 * key=value lines that propertyLines writes and applyProperty reads back, and the same pair also
 * serves a line's configuration block (encodeDevConfig, applyDevConfig). parse checks every
 * section once the whole text is read (non-zero Id, unique Id, modemSettingsProblem empty). add
 * and replace check one modem against the others through check. write puts the text in a ".tmp"
 * file beside the target and renames it over the target.
 */
#include "telephony/ModemList.h"

#include "common/Errors.h"
#include "common/Format.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace zelny {

namespace {

constexpr const char* kSection = "[Modem]";

// Only the bytes 'A' to 'Z' are folded. Any other byte, including those of non-ASCII letters,
// passes unchanged, so names that differ only in the case of such letters count as different.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Bytes 0 to 31 count. The unsigned cast keeps bytes of 128 and above, which are negative as
// signed char, from counting.
bool hasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// Always eight uppercase hex digits, e.g. 0x1A2B gives "00001A2B", which is the only form parse
// accepts back for Id.
std::string hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// The key=value lines of everything but the name and identifier.
std::string propertyLines(const ModemSettings& s) {
    // Each line ends with "\n" and the keys come in a fixed order. Readers accept the keys in any
    // order.
    return "Port=" + s.port + "\nPredkosc=" + std::to_string(s.baud) + "\nInicjalizacja=" + s.initString +
           "\nWybieranie=" + (s.tone ? "tonowe" : "impulsowe") +
           "\nCzekajNaSygnal=" + (s.waitForDialTone ? "1" : "0") + "\nGlosnik=" + (s.speaker ? "1" : "0") +
           "\n";
}

// Only "0" or "1" is accepted. Any other value leaves target unchanged and returns false.
bool flagValue(const std::string& value, bool& target) {
    if (value != "0" && value != "1") return false;
    target = value == "1";
    return true;
}

// One property; false for a key or value this program does not write.
bool applyProperty(ModemSettings& s, const std::string& key, const std::string& value) {
    // Any value is taken here. Emptiness and control characters are left to modemSettingsProblem.
    if (key == "Port") {
        s.port = value;
    } else if (key == "Predkosc") {
        // At most seven plain digits keeps stoi clear of signs, blanks and overflow (9999999 fits
        // an int). Whether the speed is one of kModemSpeeds is left to modemSettingsProblem.
        if (value.empty() || value.size() > 7 || value.find_first_not_of("0123456789") != std::string::npos)
            return false;
        s.baud = std::stoi(value);
    } else if (key == "Inicjalizacja") {
        s.initString = value;
    } else if (key == "Wybieranie") {
        if (value != "tonowe" && value != "impulsowe") return false;
        s.tone = value == "tonowe";
    } else if (key == "CzekajNaSygnal") {
        // Returns flagValue's answer directly, since it already tells whether the value was
        // accepted.
        return flagValue(value, s.waitForDialTone);
    } else if (key == "Glosnik") {
        return flagValue(value, s.speaker);
    } else {
        return false;
    }
    return true;
}

// Splits "key=value" lines; calls take(key, value, lineNumber) for each one
// that is not blank.
template <typename Take>
void eachLine(const std::string& text, Take take) {
    std::istringstream in(text);
    std::string line;
    // Blank lines are counted too, so the numbers passed to take are the file's own line numbers,
    // starting at 1.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Strips a trailing "\r", so text with CRLF line ends parses the same as with LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        take(line, number);
    }
}

} // namespace

// Returns the first problem in the order name, port, speed, init string. E.g. baud 14400 is not in
// kModemSpeeds, so the result is "Nieprawidłowa prędkość modemu: 14400.".
std::string modemSettingsProblem(const ModemSettings& s) {
    if (s.name.empty()) return "Podaj nazwę modemu.";
    if (s.name.size() > 80 || hasControlCharacter(s.name)) return "Nazwa modemu jest za długa albo zawiera znaki sterujące.";
    if (s.port.empty()) return "Podaj port szeregowy, do którego podłączony jest modem.";
    if (hasControlCharacter(s.port)) return "Nazwa portu zawiera znaki sterujące.";
    if (std::find(std::begin(kModemSpeeds), std::end(kModemSpeeds), s.baud) == std::end(kModemSpeeds))
        return formatText("Nieprawidłowa prędkość modemu: %d.", {s.baud});
    // The lowered copy serves only the prefix test, so "at&f" and "At&F" both pass. The
    // 60-character limit is measured on the original text.
    const std::string init = lower(s.initString);
    if (init.size() < 2 || init.compare(0, 2, "at") != 0 || s.initString.size() > 60)
        return "Polecenie inicjujące modem musi zaczynać się od \"AT\" i mieć najwyżej 60 znaków.";
    // A line end or ";" inside would let the text run further commands.
    if (hasControlCharacter(s.initString) || s.initString.find(';') != std::string::npos ||
        s.initString.find('+') != std::string::npos)
        return "Polecenie inicjujące modem nie może zawierać znaków sterujących ani znaków \";\" i \"+\".";
    return {};
}

ModemList ModemList::read(const std::string& path) {
    ModemList list;
    std::error_code ec;
    // exists returns false both for a missing file and when it cannot tell (ec set), and either
    // case gives an empty list rather than an error.
    if (!std::filesystem::exists(path, ec)) return list;
    // Binary mode keeps any "\r", which eachLine strips itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EZelnyError(formatText("Nie mogę odczytać listy modemów z pliku \"%s\".", {path}));
    std::stringstream all;
    all << in.rdbuf();
    return parse(all.str(), path);
}

ModemList ModemList::parse(const std::string& text, const std::string& path) {
    ModemList list;
    const auto bad = [&](int line) {
        return EZelnyError(formatText("Plik listy modemów \"%s\" jest uszkodzony (wiersz %d).", {path, line}));
    };
    // Points into modems_. It is reset to the new back after each emplace_back, so a reallocation
    // never leaves it stale while it is used.
    ModemSettings* current = nullptr;
    std::vector<int> sectionLines;
    eachLine(text, [&](const std::string& line, int number) {
        if (line == kSection) {
            list.modems_.emplace_back();
            current = &list.modems_.back();
            sectionLines.push_back(number);
            return;
        }
        const auto eq = line.find('=');
        // A line before the first section, or one without "=", fails with its own line number.
        if (!current || eq == std::string::npos) throw bad(number);
        // The split is at the first "=", so a value may itself contain "=". A key repeated within
        // a section overwrites the earlier value.
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "Id") {
            // Exactly eight uppercase hex digits, as hex8 writes. A lowercase digit is refused.
            if (value.size() != 8 || value.find_first_not_of("0123456789ABCDEF") != std::string::npos)
                throw bad(number);
            current->id = static_cast<std::uint32_t>(std::stoul(value, nullptr, 16));
        } else if (key == "Nazwa") {
            current->name = value;
        } else if (!applyProperty(*current, key, value)) {
            throw bad(number);
        }
    });
    // A section with no Id line keeps id 0 and is reported at its "[Modem]" line. Of two sections
    // sharing an Id, the later one is reported, since only earlier sections are searched.
    for (std::size_t i = 0; i < list.modems_.size(); ++i) {
        const ModemSettings& m = list.modems_[i];
        const auto sameId = [&](const ModemSettings& o) { return o.id == m.id; };
        const auto earlier = list.modems_.begin() + static_cast<std::ptrdiff_t>(i);
        if (m.id == 0 || !modemSettingsProblem(m).empty() || std::any_of(list.modems_.begin(), earlier, sameId))
            throw bad(sectionLines[i]);
    }
    return list;
}

void ModemList::write(const std::string& path) const {
    std::string text;
    // Each section ends with an empty line, which eachLine skips on reading.
    for (const ModemSettings& m : modems_)
        text += std::string(kSection) + "\nId=" + hex8(m.id) + "\nNazwa=" + m.name + "\n" + propertyLines(m) + "\n";
    const std::filesystem::path target(path);
    // The temporary file sits in the target's directory, so the rename replaces the old list in
    // one step.
    const std::filesystem::path temporary = target.string() + ".tmp";
    std::error_code ec;
    // Errors here are ignored. A directory that could not be made shows up as a failed stream
    // below.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    bool ok = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        ok = static_cast<bool>(out);
    }
    if (ok) {
        std::filesystem::rename(temporary, target, ec);
        ok = !ec;
    }
    // On any failure the temporary file is removed (errors ignored) and the previous list is left
    // in place.
    if (!ok) {
        std::filesystem::remove(temporary, ec);
        throw EZelnyError(formatText("Nie mogę zapisać listy modemów do pliku \"%s\".", {path}));
    }
}

void ModemList::check(const ModemSettings& modem) const {
    if (const std::string problem = modemSettingsProblem(modem); !problem.empty()) throw EZelnyError(problem);
    // The modem with the same id is skipped, so replace can keep a modem's own name or change only
    // its case. add clears the id first, and no listed modem has id 0, so there every listed name
    // is compared.
    const std::string name = lower(modem.name);
    for (const ModemSettings& m : modems_)
        if (m.id != modem.id && lower(m.name) == name)
            throw EZelnyError(formatText("Modem o nazwie \"%s\" jest już na liście.", {modem.name}));
}

std::uint32_t ModemList::add(ModemSettings modem) {
    // Any id the caller passed is discarded, so it cannot collide with or copy a listed one.
    modem.id = 0;
    check(modem);
    // One generator, seeded once, is shared by every list. Drawing repeats until the id is
    // non-zero and unused, so 0 stays the mark of an unlisted modem.
    static std::mt19937 random{std::random_device{}()};
    do
        modem.id = static_cast<std::uint32_t>(random());
    while (modem.id == 0 || findById(modem.id));
    modems_.push_back(std::move(modem));
    return modems_.back().id;
}

void ModemList::replace(const ModemSettings& modem) {
    // The lookup comes before check, so an unknown id reports the missing modem even when its
    // settings are also unusable.
    const auto it = std::find_if(modems_.begin(), modems_.end(), [&](const auto& m) { return m.id == modem.id; });
    if (it == modems_.end()) throw EZelnyError("Tego modemu nie ma już na liście.");
    check(modem);
    *it = modem;
}

void ModemList::remove(std::uint32_t id) {
    // An id that is not listed leaves the list unchanged.
    std::erase_if(modems_, [id](const ModemSettings& m) { return m.id == id; });
}

const ModemSettings* ModemList::findById(std::uint32_t id) const {
    for (const ModemSettings& m : modems_)
        if (m.id == id) return &m;
    return nullptr;
}

const ModemSettings* ModemList::findByName(const std::string& name) const {
    const std::string wanted = lower(name);
    for (const ModemSettings& m : modems_)
        if (lower(m.name) == wanted) return &m;
    return nullptr;
}

std::string encodeDevConfig(const ModemSettings& settings) {
    return propertyLines(settings);
}

// Works on a copy and assigns only after every line and the whole result pass, so a refused block
// leaves settings untouched. Id and Nazwa are refused here, because applyProperty does not know
// them.
void applyDevConfig(ModemSettings& settings, const std::string& block) {
    ModemSettings changed = settings;
    eachLine(block, [&](const std::string& line, int) {
        const auto eq = line.find('=');
        if (eq == std::string::npos || !applyProperty(changed, line.substr(0, eq), line.substr(eq + 1)))
            throw EZelnyError("Nieprawidłowa konfiguracja modemu.");
    });
    if (const std::string problem = modemSettingsProblem(changed); !problem.empty()) throw EZelnyError(problem);
    settings = changed;
}

} // namespace zelny
