/*
 * Reads, checks, writes and selects the entries of the register list file. readRegisterList goes
 * through the sections in file order, rejects unknown keys and parses each value through local
 * lambdas; a key that is absent leaves the RegisterEntry default in place. The finished entry is
 * then judged by entryProblem against the entries read before it, so a repeated name fails on its
 * later section. writeRegisterList runs the same check through checkRegisterEntry, each entry
 * against those before it, and builds the whole file before writing. selectRegisters turns "all"
 * or a comma list into entries.
 */
#include "registers/RegisterList.h"

#include "app/IniFile.h"
#include "common/Errors.h"
#include "common/Format.h"
#include "serial/SerialPort.h"

#include <algorithm>
#include <charconv>

namespace zelny {

namespace {

// The only keys a section may hold; readRegisterList raises for any other key.
const char* const kKeys[] = {"port", "baud", "model", "kaucje", "numer"};

// Accepts only digits that span the whole text: "", "12a", " 12", "+1" and "-1" give nullopt, and
// so does a number too big for unsigned long (from_chars reports out of range).
std::optional<unsigned long> wholeNumber(const std::string& text) {
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A linear search on cliName; nullptr for an unknown name.
const ModelEntry* modelNamed(const std::string& name) {
    for (const ModelEntry& e : modelEntries)
        if (name == e.cliName) return &e;
    return nullptr;
}

// A comma separates names in selectRegisters and brackets enclose section names, so these
// characters are refused; "all" is refused because selectRegisters reads it as the whole list.
std::string nameProblem(const std::string& name) {
    if (name.empty()) return "nazwa kasy nie może być pusta";
    if (name.front() == ' ' || name.back() == ' ') return "nazwa kasy nie może zaczynać się ani kończyć spacją";
    if (name.find_first_of(",[]\r\n") != std::string::npos)
        return "nazwa kasy nie może zawierać znaków \",\", \"[\" ani \"]\"";
    if (name == kAllRegisters) return "nazwa \"all\" oznacza wszystkie kasy listy";
    return {};
}

} // namespace

ModelConfig RegisterEntry::modelConfig() const {
    ModelConfig config;
    // With an unknown model, kasa and eprom235 keep ModelConfig's defaults; eprom235 is copied
    // only when the model entry holds one.
    if (const ModelEntry* e = modelNamed(model)) {
        config.kasa = e->kasa;
        if (e->eprom235) config.eprom235 = *e->eprom235;
    }
    config.kaucje = kaucje;
    return config;
}

std::string RegisterEntry::caption() const {
    // The number comes first: numer 2 and name "sklep" give "Kasa 2 (sklep)".
    return formatText("Kasa %s (%s)", {std::to_string(numer), name});
}

namespace {

// Why the entry cannot stand beside the others, empty when it can.
std::string entryProblem(const RegisterEntry& entry, const std::vector<RegisterEntry>& others) {
    // Checks run in this order and only the first problem is returned: name, duplicate, port,
    // baud, model, numer.
    if (const std::string problem = nameProblem(entry.name); !problem.empty()) return problem + ".";
    for (const RegisterEntry& other : others)
        if (other.name == entry.name) return "na liście jest już kasa o tej nazwie.";
    if (entry.port.empty()) return "brak portu (klucz port).";
    if (!isAcceptedBaudRate(entry.baud))
        return formatText("niedozwolona prędkość %s (klucz baud), np. 19200, 9600, 4800 albo 2400.",
                          {std::to_string(entry.baud)});
    if (!modelNamed(entry.model))
        return formatText("nieznany model \"%s\" (klucz model). Dozwolone: 235A, 235B, 237, 275, 277.",
                          {entry.model});
    // numer is unsigned, so the lower bound only catches 0.
    if (entry.numer < 1 || entry.numer > 999999) return "numer kasy (klucz numer) musi być liczbą od 1 do 999999.";
    return {};
}

} // namespace

void checkRegisterEntry(const RegisterEntry& entry, const std::vector<RegisterEntry>& others) {
    if (const std::string problem = entryProblem(entry, others); !problem.empty())
        throw EZelnyError(formatText("Kasa \"%s\": %s", {entry.name, problem}));
}

std::vector<RegisterEntry> readRegisterList(const std::string& path) {
    const IniFile file = IniFile::read(path);
    std::vector<RegisterEntry> list;
    for (const std::string& name : file.groupNames()) {
        const auto fail = [&](const std::string& why) {
            return EZelnyError(formatText("Lista kas \"%s\", kasa [%s]: %s", {path, name, why}));
        };
        RegisterEntry entry;
        entry.name = name;
        // All keys are checked before any value is read, so an unknown key fails the section even
        // when its other values are valid.
        for (const std::string& key : file.keys(name))
            if (std::find(std::begin(kKeys), std::end(kKeys), key) == std::end(kKeys))
                throw fail(formatText("nieznany klucz \"%s\" (dozwolone: port, baud, model, kaucje, numer).", {key}));
        // An absent key gives nullopt so the default stays; a value that is present but not text
        // raises instead of being read.
        const auto text = [&](const char* key) -> std::optional<std::string> {
            const auto v = file.value(name, key);
            if (!v) return std::nullopt;
            if (v->kind != IniValue::Kind::Text) throw fail(formatText("wartość klucza %s nie jest tekstem.", {key}));
            return v->text;
        };
        const auto number = [&](const char* key, const char* expected) -> std::optional<unsigned long> {
            const auto t = text(key);
            if (!t) return std::nullopt;
            const auto n = wholeNumber(*t);
            if (!n) throw fail(formatText("klucz %s ma wartość \"%s\", oczekiwano %s.", {key, *t, expected}));
            return n;
        };
        entry.port = text("port").value_or("");
        if (const auto baud = number("baud", "prędkości, np. 19200")) {
            // Clamped before the cast so that the value fits in int. For example, 4294967295
            // becomes 99999999, which entryProblem then judges as a speed.
            entry.baud = static_cast<int>(std::min<unsigned long>(*baud, 99999999));
        }
        entry.model = text("model").value_or(entry.model);
        // Only 0 and 1 pass. Any other whole number raises with its value, and a non-number raises
        // from the number lambda.
        if (const auto kaucje = number("kaucje", "0 albo 1")) {
            if (*kaucje > 1)
                throw fail(formatText("klucz kaucje ma wartość \"%s\", oczekiwano 0 albo 1.", {std::to_string(*kaucje)}));
            entry.kaucje = *kaucje == 1;
        }
        // No range check here; entryProblem on the next line rejects 0 and values above 999999.
        if (const auto numer = number("numer", "numeru kasy od 1 do 999999")) entry.numer = *numer;
        if (const std::string problem = entryProblem(entry, list); !problem.empty()) throw fail(problem);
        list.push_back(entry);
    }
    return list;
}

void writeRegisterList(const std::string& path, const std::vector<RegisterEntry>& list) {
    IniFile file;
    // Each entry is checked against the entries before it. The first bad entry throws before
    // file.write, so nothing is written.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const RegisterEntry& e = list[i];
        checkRegisterEntry(e, std::vector<RegisterEntry>(list.begin(), list.begin() + static_cast<long>(i)));
        file.setText(e.name, "port", e.port);
        file.setText(e.name, "baud", std::to_string(e.baud));
        file.setText(e.name, "model", e.model);
        file.setText(e.name, "kaucje", e.kaucje ? "1" : "0");
        file.setText(e.name, "numer", std::to_string(e.numer));
    }
    file.write(path);
}

std::vector<RegisterEntry> selectRegisters(const std::vector<RegisterEntry>& list, const std::string& selection,
                                           const std::string& path) {
    // An empty list raises even when the selection is "all".
    if (list.empty())
        throw EZelnyError(formatText("Lista kas \"%s\" jest pusta: dodaj kasy w programie Zelny 4 (Ustawienia "
                                     "transmisji, przycisk Kasy…) albo wpisz je do tego pliku.",
                                     {path}));
    // "all" returns the whole list in file order.
    if (selection == kAllRegisters) return list;
    std::vector<RegisterEntry> chosen;
    std::size_t start = 0;
    // Splits at commas. For "a,b" the first pass takes "a" (comma at 1), the next takes "b" with
    // comma npos, and substr clamps the huge count to the end. Empty pieces from "a,,b" or a
    // trailing comma give "", which no entry can hold, so they raise.
    while (true) {
        const auto comma = selection.find(',', start);
        const std::string name = selection.substr(start, comma - start);
        const auto it = std::find_if(list.begin(), list.end(), [&](const RegisterEntry& e) { return e.name == name; });
        if (it == list.end()) {
            std::string names;
            for (const RegisterEntry& e : list)
                names += (names.empty() ? "" : ", ") + e.name;
            throw EZelnyError(
                formatText("Na liście kas nie ma kasy \"%s\". Kasy na liście: %s.", {name, names}));
        }
        // A repeated name keeps its first position: "b,a,b" gives b, a.
        if (std::none_of(chosen.begin(), chosen.end(), [&](const RegisterEntry& e) { return e.name == name; }))
            chosen.push_back(*it);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return chosen;
}

} // namespace zelny
