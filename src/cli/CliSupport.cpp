#include "cli/Cli.h"

#include "docfile/Document.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace zelny::cli {

std::optional<std::string> Arguments::value(const std::string& option) const {
    const auto it = values.find(option);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

Arguments parseArguments(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flagOptions) {
    Arguments args;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() < 2 || w.compare(0, 2, "--") != 0) {
            args.positional.push_back(w);
            continue;
        }
        const auto eq = w.find('=');
        const std::string name = w.substr(0, eq);
        if (valueOptions.count(name)) {
            if (eq != std::string::npos)
                args.values[name] = w.substr(eq + 1);
            else if (i + 1 < words.size())
                args.values[name] = words[++i];
            else
                throw UsageError(formatText("Opcja %s wymaga wartości.", {name}));
        } else if (flagOptions.count(name) && eq == std::string::npos) {
            args.flags.insert(name);
        } else {
            throw UsageError(formatText("Nieznana opcja \"%s\".", {w}));
        }
    }
    return args;
}

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::optional<long> integerValue(const std::string& text) {
    if (text == "true") return 1;
    if (text == "false") return 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') return std::nullopt;
    return v;
}

} // namespace

std::optional<ModelConfig> readStoredConfiguration() {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        folder = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.config";
    else
        return std::nullopt;
    std::ifstream in(folder + "/KWOR S.C./Zelny 4.conf");
    if (!in) return std::nullopt;
    ModelConfig config;
    bool inGroup = false, found = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[1.0]";
            continue;
        }
        const auto eq = line.find('=');
        if (!inGroup || eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq));
        const auto v = integerValue(trim(line.substr(eq + 1)));
        if (!v) continue; // a value the program would not have written: its default stays
        if (key == "Kasa") {
            config.kasa = static_cast<int>(*v);
            found = true;
        } else if (key == "Eprom235") {
            config.eprom235 = static_cast<int>(*v);
        } else if (key == "Kaucje") {
            config.kaucje = *v != 0;
        }
    }
    if (!found) return std::nullopt;
    return config;
}

ModelConfig modelFromArguments(const Arguments& args) {
    ModelConfig config = readStoredConfiguration().value_or(ModelConfig{});
    if (const auto model = args.value("--model")) {
        const ModelEntry* entry = nullptr;
        for (const ModelEntry& e : modelEntries)
            if (*model == e.cliName) entry = &e;
        if (!entry)
            throw UsageError(
                formatText("Nieznany model kasy \"%s\". Dozwolone: 235A, 235B, 237, 275, 277.", {*model}));
        config.kasa = entry->kasa;
        if (entry->eprom235) config.eprom235 = *entry->eprom235;
        config.kaucje = true;
    }
    if (args.has("--no-deposits")) config.kaucje = false;
    return config;
}

NumberFormat numberFormatFromArguments(const Arguments& args) {
    if (const auto sep = args.value("--decimal")) {
        if (*sep != "," && *sep != ".")
            throw UsageError("Separator dziesiętny (--decimal) musi być znakiem \",\" albo \".\".");
        return NumberFormat::withDecimal((*sep)[0]);
    }
    // Only the separator is wanted: the global locale is put back at once.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    char separator = '.';
    if (std::setlocale(LC_NUMERIC, "")) {
        const char* point = std::localeconv()->decimal_point;
        if (point && (point[0] == ',' || point[0] == '.')) separator = point[0];
    }
    std::setlocale(LC_NUMERIC, previous.c_str());
    return NumberFormat::withDecimal(separator);
}

int sectionsFromList(const std::string& list) {
    static const char* const names[] = {"grupy", "kody", "kaucje"};
    int set = 0;
    std::size_t start = 0;
    while (start <= list.size()) {
        const auto comma = list.find(',', start);
        const std::string name = trim(list.substr(start, comma - start));
        int bit = 0;
        for (int i = 0; i < 3; ++i)
            if (name == names[i]) bit = 1 << i;
        if (!bit)
            throw UsageError(formatText("Nieznana tabela \"%s\". Dozwolone: grupy, kody, kaucje.", {name}));
        set |= bit;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return set;
}

std::string recordCountLine(int sectionIndex, int count) {
    const int tens = count % 100, ones = count % 10;
    const char* noun = "rekordów";
    if (count == 1)
        noun = "rekord";
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        noun = "rekordy";
    return formatText("%s: %d %s", {sectionNames.at(static_cast<std::size_t>(sectionIndex)), count, noun});
}

void warnAboutSkippedDeposits(int present, int offered) {
    if ((present & SectionDeposits) && !(offered & SectionDeposits))
        printError("Uwaga: sekcja Kaucje została pominięta, bo wybrany model kasy nie ma tabeli kaucji.");
}

void printError(const std::string& message) {
    std::string text;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\r') {
            text += '\n';
            if (i + 1 < message.size() && message[i + 1] == '\n') ++i;
        } else {
            text += message[i];
        }
    }
    std::cerr << text << '\n';
}

} // namespace zelny::cli
