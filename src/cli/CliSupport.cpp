/*
 * Turns command-line words into an Arguments value, and that value into the settings a command
 * runs with: transmission port, baud rate and modem dialing, register entries from the stored
 * register list, the model configuration, and number and money formats. parseArguments runs first.
 * The *FromArguments helpers then read its result, putting command-line options over values from
 * SettingsStore, and throw UsageError for conflicting or malformed options. Further helpers parse
 * number and section lists and format record counts and error text for the terminal. The locale
 * readers switch the C global locale only while they read from it, and put it back before
 * returning.
 */
#include "cli/Cli.h"

#include "app/SettingsStore.h"
#include "app/TransmissionSettings.h"
#include "common/Errors.h"
#include "docfile/Document.h"
#include "serial/NetworkAddress.h"
#include "serial/SerialPort.h"
#include "telephony/HbTAPI.h"
#include "telephony/ModemList.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace zelny::cli {

// An option given with an empty value, such as "--port=", yields an empty string, not nullopt;
// nullopt means the option was not given at all.
std::optional<std::string> Arguments::value(const std::string& option) const {
    const auto it = values.find(option);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// Any word not starting with "--" is positional, including "-" and "-o". A value option takes the
// text after "=", or else the next word, so "--port COM2" and "--port=COM2" are equal, and a
// repeated option keeps its last value. A flag written with "=" is refused as unknown, as is any
// "--" word in neither set.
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
        // With no '=', eq is npos and the whole word is the option name.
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

// Strips spaces, tabs and carriage returns from both ends; an all-blank string yields an empty
// one.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// "true" and "false" count as 1 and 0. Otherwise the text must be a base-10 long with nothing
// after it, so "" and "12x" give nullopt, while strtol's leading whitespace and sign are accepted,
// so " -5" gives -5.
std::optional<long> integerValue(const std::string& text) {
    if (text == "true") return 1;
    if (text == "false") return 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0') return std::nullopt;
    return v;
}

// Without --dial, --modem and --pulse are refused. With it, the port must come from either --port
// or a modem named by --modem in the stored modem list, never both. The dial string is "T" or "P"
// followed by the digits THbTAPI::dialDigits returns. Tone is kept only when --pulse is absent and
// the listed modem allows tone, so "--dial 123 --pulse" always starts with "P".
void dialFromArguments(const Arguments& args, const SettingsStore& store, TransmissionSettings& settings) {
    const auto number = args.value("--dial");
    const auto modemName = args.value("--modem");
    if (!number) {
        if (modemName || args.has("--pulse"))
            throw UsageError("Opcje --modem i --pulse wymagają opcji --dial z numerem telefonu.");
        return;
    }
    if (modemName && args.value("--port"))
        throw UsageError("Podaj port modemu opcją --port albo modem z listy opcją --modem, nie obie naraz.");
    std::string digits;
    try {
        // The telephony error is rethrown as a usage error tagged with the option name, so it is
        // reported as bad command-line input.
        digits = THbTAPI::dialDigits(*number);
    } catch (const EHbTAPI& e) {
        throw UsageError(std::string(e.what()) + " (--dial)");
    }
    bool tone = !args.has("--pulse");
    if (modemName) {
        const ModemList list = ModemList::read(store.modemListFile());
        const ModemSettings* modem = list.findByName(*modemName);
        if (!modem)
            throw EZelnyError(formatText("Na liście modemów nie ma modemu \"%s\" (lista: %s).",
                                         {*modemName, store.modemListFile()}));
        // The modem's port replaces any stored or register port, because --port together with
        // --modem was already refused above.
        settings.portName = modem->port;
        tone = tone && modem->tone;
    } else if (!args.value("--port")) {
        throw UsageError("Do opcji --dial podaj port modemu (--port) albo modem z listy (--modem).");
    }
    settings.dial = (tone ? "T" : "P") + digits;
}

} // namespace

// A first run yields nullopt, so callers fall back to a default ModelConfig.
std::optional<ModelConfig> readStoredConfiguration() {
    SettingsStore store = SettingsStore::platformDefault();
    store.read();
    if (store.firstRun) return std::nullopt;
    return ModelConfig{store.values.kasa, store.values.eprom235, store.values.kaucje};
}

namespace {

// path is set to the register list file so that selectRegisters can name that file in its errors.
std::vector<RegisterEntry> storedRegisterList(std::string& path) {
    SettingsStore store = SettingsStore::platformDefault();
    path = store.registerListFile();
    return readRegisterList(path);
}

// registerFromArguments and registersFromArguments both use this test, so for a given --register
// at most one of them returns a value.
bool namesSeveral(const std::string& selection) {
    return selection == kAllRegisters || selection.find(',') != std::string::npos;
}

// With --register, the port, baud rate, model and deposits come from the register list, so any
// option that would set them is refused.
void refuseWithRegister(const Arguments& args) {
    for (const char* option : {"--port", "--baud", "--model"})
        if (args.value(option))
            throw UsageError(formatText("Opcji %s nie łączy się z --register: port, prędkość i model są na "
                                        "liście kas.",
                                        {option}));
    if (args.has("--no-deposits"))
        throw UsageError("Opcji --no-deposits nie łączy się z --register: kaucje są na liście kas.");
}

} // namespace

// The conflicting options are checked before the empty name, and both checks come before the list
// file is read. The result is the first entry selectRegisters returns for the name.
std::optional<RegisterEntry> registerFromArguments(const Arguments& args) {
    const auto selection = args.value("--register");
    if (!selection || namesSeveral(*selection)) return std::nullopt;
    refuseWithRegister(args);
    if (selection->empty()) throw UsageError("Nazwa kasy (--register) nie może być pusta.");
    std::string path;
    const auto list = storedRegisterList(path);
    return selectRegisters(list, *selection, path).front();
}

// Same checks and list reading as registerFromArguments, but every selected entry is returned.
std::optional<std::vector<RegisterEntry>> registersFromArguments(const Arguments& args) {
    const auto selection = args.value("--register");
    if (!selection || !namesSeveral(*selection)) return std::nullopt;
    refuseWithRegister(args);
    std::string path;
    const auto list = storedRegisterList(path);
    return selectRegisters(list, *selection, path);
}

// Settings are built in layers, each overriding the one before: TransmissionSettings defaults,
// then the stored port and baud (baud only if accepted), then a single register entry, then --port
// and --baud, then the modem from --modem. Finally host.portFor maps the chosen name with the
// model and register number.
TransmissionSettings transmissionFromArguments(const Arguments& args, VirtualRegisterHost& host,
                                               const ModelConfig& model) {
    SettingsStore store = SettingsStore::platformDefault();
    store.read();
    TransmissionSettings settings;
    // An empty stored port leaves the default port in place.
    if (!store.values.portName.empty()) settings.portName = store.values.portName;
    if (isAcceptedBaudRate(store.values.baud)) settings.baud = store.values.baud;
    if (const auto entry = registerFromArguments(args)) {
        settings.portName = entry->port;
        settings.baud = entry->baud;
        settings.registerNumber = entry->numer;
    }
    if (const auto port = args.value("--port")) {
        if (port->empty()) throw UsageError("Nazwa portu (--port) nie może być pusta.");
        // A network port name must parse as a network address, and the parse error becomes the
        // usage message. The name itself, not the parsed address, is stored.
        if (isNetworkPortName(*port)) {
            if (const NetworkAddressResult a = parseNetworkAddress(*port); !a.address) throw UsageError(a.error);
        }
        settings.portName = *port;
    }
    if (const auto baud = args.value("--baud")) {
        const auto v = integerValue(*baud);
        // The range check before the cast keeps the value within int. For example "9600" passes if
        // accepted, while "0", "-1" and "9600bps" are refused.
        if (!v || *v <= 0 || *v > 1000000 || !isAcceptedBaudRate(static_cast<int>(*v)))
            throw UsageError(
                formatText("Niedozwolona prędkość transmisji \"%s\" (--baud), np. 19200, 9600, 4800 "
                           "albo 2400.",
                           {*baud}));
        settings.baud = static_cast<int>(*v);
    }
    dialFromArguments(args, store, settings);
    // This check comes after every override, so a stored modem marker is refused only when neither
    // --register, --port nor --modem replaced it.
    if (settings.portName == kModemPortMarker)
        throw EZelnyError("W ustawieniach transmisji wybrano połączenie przez modem, którego zelny4-cli nie "
                          "obsługuje. Podaj port szeregowy opcją --port.");
    // The port actually used is whatever host.portFor returns for the chosen name, model and
    // register number.
    settings.portName = host.portFor(settings.portName, model, settings.registerNumber);
    return settings;
}

// outcomes must hold an entry at each index of registers. A single failed outcome makes the whole
// result ExitFailure, but every line is still printed.
int printRegisterResults(const std::vector<RegisterEntry>& registers, const std::vector<RegisterOutcome>& outcomes) {
    bool failed = false;
    for (std::size_t i = 0; i < registers.size(); ++i) {
        std::cout << resultLine(registers[i], outcomes[i]) << '\n';
        failed = failed || !outcomes[i].ok;
    }
    std::cout << std::flush;
    return failed ? ExitFailure : ExitOk;
}

// Parses text like "5,17,23-30" into sorted, unique numbers: 5, 17, then 23 through 30. Blanks
// around numbers are trimmed and overlapping items collapse in the set. An empty item, a sign, a
// number above 999999 or a reversed range such as "30-23" is refused.
std::vector<int> numberList(const std::string& list) {
    std::set<int> numbers;
    const auto bad = [&] {
        return UsageError(formatText("Niepoprawna lista numerów \"%s\": oczekiwano np. 5,17,23-30.", {list}));
    };
    const auto number = [&](const std::string& text) {
        const auto v = integerValue(trim(text));
        // The digit test refuses what integerValue alone would accept, such as "true", "+5" or "
        // 7x".
        if (!v || trim(text).find_first_not_of("0123456789") != std::string::npos || *v > 999999) throw bad();
        return static_cast<int>(*v);
    };
    std::size_t start = 0;
    while (true) {
        const auto comma = list.find(',', start);
        // When there is no further comma, comma - start is huge and substr takes the rest of the
        // list.
        const std::string item = list.substr(start, comma - start);
        const auto dash = item.find('-');
        const int first = number(item.substr(0, dash));
        // Only the first dash splits an item, so "1-2-3" leaves "2-3" as the upper number, which
        // fails the digit test.
        const int last = dash == std::string::npos ? first : number(item.substr(dash + 1));
        if (last < first) throw bad();
        for (int n = first; n <= last; ++n)
            numbers.insert(n);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return {numbers.begin(), numbers.end()};
}

// A record whose NrTabeli is 0 is labelled with section name 0; any other value uses section name
// 1.
void printDuplicateNames(const Table& list) {
    for (int r = 0; r < list.recordCount(); ++r) {
        const int place = static_cast<int>(list.integerAt(r, "NrTabeli"));
        std::cerr << formatText("  %s, numer %s: \"%s\" (widziana jako \"%s\")",
                                {sectionNames.at(place == 0 ? 0 : 1), list.textAt(r, "NrWTabeli"),
                                 list.textAt(r, "Nazwa"), list.textAt(r, "NazwaInt")})
                  << '\n';
    }
}

// A single --register gives that entry's whole configuration. Otherwise the stored configuration,
// or a default one, is the base. --model sets kasa, sets eprom235 only when the entry defines one,
// and turns deposits on. --no-deposits is applied last, so "--model 237 --no-deposits" ends with
// kaucje false.
ModelConfig modelFromArguments(const Arguments& args) {
    if (const auto entry = registerFromArguments(args)) return entry->modelConfig();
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

// --decimal wins and must be "," or ".". Otherwise the user's locale decimal point is used when it
// is one of those two characters, and '.' is used in every other case.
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
    // previous was copied into a std::string because the next setlocale call may overwrite the
    // buffer setlocale returned. Restoring it leaves the program's numeric locale unchanged.
    std::setlocale(LC_NUMERIC, previous.c_str());
    return NumberFormat::withDecimal(separator);
}

// The decimal separator comes from the monetary point, else the numeric point, else
// fallbackDecimal. If any of the three categories cannot be set, only fallbackDecimal is filled
// in, but all three categories are restored either way.
NumberFormat moneyFormatOfLocale(char fallbackDecimal) {
    // Read with the user's locale in force, then the global locale is put back.
    const std::string previousMonetary = std::setlocale(LC_MONETARY, nullptr);
    const std::string previousNumeric = std::setlocale(LC_NUMERIC, nullptr);
    const std::string previousCtype = std::setlocale(LC_CTYPE, nullptr);
    NumberFormat nf = NumberFormat::withDecimal(fallbackDecimal);
    if (std::setlocale(LC_MONETARY, "") && std::setlocale(LC_NUMERIC, "") && std::setlocale(LC_CTYPE, "")) {
        const std::lconv* lc = std::localeconv();
        const bool utf8 = localeTextIsUtf8();
        // Texts of a locale in another character set are kept only when ASCII.
        const auto text = [utf8](const char* t) {
            std::string s = t ? t : "";
            // In a locale that is not UTF-8, a text with any byte of 0x80 or above becomes empty.
            // For a currency symbol, that sends the code on to the int_curr_symbol fallback.
            for (const char c : s)
                if (static_cast<unsigned char>(c) >= 0x80 && !utf8) return std::string();
            return s;
        };
        // Only a one-character separator fits; an empty or multi-byte one falls through to the
        // next choice.
        if (const std::string point = text(lc->mon_decimal_point); point.size() == 1)
            nf.decimalSeparator = point[0];
        else if (const std::string numeric = text(lc->decimal_point); numeric.size() == 1)
            nf.decimalSeparator = numeric[0];
        nf.thousandsSeparator = text(lc->mon_thousands_sep);
        nf.currencySymbol = text(lc->currency_symbol);
        // The C int_curr_symbol is three letters plus a separator character, hence the trim.
        if (nf.currencySymbol.empty()) nf.currencySymbol = trim(text(lc->int_curr_symbol));
        // These fields are CHAR_MAX when the locale leaves them unspecified; comparing with 1
        // treats that as false.
        nf.symbolBefore = lc->p_cs_precedes == 1;
        nf.spaceBeforeSymbol = lc->p_sep_by_space == 1;
    }
    std::setlocale(LC_MONETARY, previousMonetary.c_str());
    std::setlocale(LC_NUMERIC, previousNumeric.c_str());
    std::setlocale(LC_CTYPE, previousCtype.c_str());
    return nf;
}

// Names map to bits 1, 2 and 4, so "kody, kaucje" gives 6. Blanks are trimmed and repeated names
// are harmless. Because the loop runs while start <= size, an empty list or a trailing comma
// yields an empty name and throws.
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

// pluralForm must return 0, 1 or 2 to index the three noun forms.
std::string recordCountLine(int sectionIndex, int count) {
    static const char* const nouns[] = {"rekord", "rekordy", "rekordów"};
    const char* noun = nouns[pluralForm(count)];
    return formatText("%s: %d %s", {sectionNames.at(static_cast<std::size_t>(sectionIndex)), count, noun});
}

std::string noSectionsMessage(const std::string& file) {
    return formatText("Plik \"%s\" nie zawiera danych do wczytania (sekcji Grupy, Kody ani Kaucje).", {file});
}

// Both arguments are section bit sets. A warning is printed only when deposits are present in the
// file but not offered for loading.
void warnAboutSkippedDeposits(int present, int offered) {
    if ((present & SectionDeposits) && !(offered & SectionDeposits))
        printError("Uwaga: sekcja Kaucje została pominięta, bo wybrany model kasy nie ma tabeli kaucji.");
}

// CR and CRLF both become LF, so "a\r\nb\rc" becomes "a\nb\nc"; a lone LF is kept as it is.
std::string terminalText(const std::string& message) {
    std::string text;
    for (std::size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\r') {
            text += '\n';
            if (i + 1 < message.size() && message[i + 1] == '\n') ++i;
        } else {
            text += message[i];
        }
    }
    return text;
}

void printError(const std::string& message) {
    std::cerr << terminalText(message) << '\n';
}

// The index uses the same order as the bits in sectionsFromList, so 1 << index is the matching
// section bit.
int tableIndexFromName(const std::string& name) {
    static const char* const names[] = {"grupy", "kody", "kaucje"};
    for (int i = 0; i < 3; ++i)
        if (name == names[i]) return i;
    throw UsageError(formatText("Nieznana tabela \"%s\". Dozwolone: grupy, kody, kaucje.", {name}));
}

} // namespace zelny::cli
