/*
 * Turns command-line arguments into SimOptions. Options are matched one by one, a value is taken
 * from the argument after its option, and numeric values must be plain decimal digits within a
 * limit set per option. Checks that need the whole command line follow the loop: an empty --link
 * path, modem-only options without --modem, a zero baud rate, and a model name registerModel does
 * not know, whose result then fills options.model. Every error is thrown as EZelnyError with a
 * message for the user.
 */
#include "sim/SimOptions.h"

#include "common/Errors.h"

#include <algorithm>
#include <cctype>

namespace zelny::sim {

const char* const kSimUsage =
    "Użycie: zelny4-sim [opcje]\n"
    "  --register N        numer kasy (domyślnie 1)\n"
    "  --link ŚCIEŻKA      dowiązanie do terminala kasy pod tą ścieżką\n"
    "  --model M           235A, 235B, 237, 275 lub 277 (domyślnie 235A)\n"
    "  --no-deposits       kasa bez kaucji\n"
    "  --state PLIK        plik stanu kasy (wczytywany i zapisywany)\n"
    "  --demo-sales        losowe liczniki sprzedaży\n"
    "  --seed N            ziarno losowania liczników\n"
    "  --fault USTERKA     checksum, nak, eot[=STATUS], silent lub hang (można powtarzać)\n"
    "  --pace              tempo łącza jak przy prędkości --baud\n"
    "  --baud N            prędkość łącza (domyślnie 19200)\n"
    "  --once              koniec po jednej pełnej transmisji (z sesją zamykającą;\n"
    "                      z --modem dopiero po rozłączeniu)\n"
    "  --modem             przed kasą modem Hayesa (kody numeryczne), PC najpierw dzwoni\n"
    "  --dial-result N     odpowiedź modemu na ATD: 1 połączenie (także 5, 9 i więcej),\n"
    "                      2, 3, 4, 6, 7 (zajęte) lub 8 bez połączenia (domyślnie 1)\n"
    "  --dial-time MS      czas od ATD do odpowiedzi w ms (domyślnie 1500)\n"
    "  --hang-up-after MS  modem kasy rozłącza połączenie MS ms po jego nawiązaniu\n"
    "  --verbose           dziennik pracy na stderr\n";

namespace {

unsigned long number(const std::string& option, const std::string& text, unsigned long max) {
    // Only 1 to 10 decimal digits are accepted, so signs, blanks and an empty value fail, and the
    // value may not exceed max: --baud 4000001 is refused.
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoul(text) > max)
        throw EZelnyError("Nieprawidłowa wartość opcji " + option + ": \"" + text + "\"");
    return std::stoul(text);
}

// Each call sets one fault, so repeated --fault options add up, and a later eot status replaces an
// earlier one. Plain eot refuses with 0x0300, status::kProtocolError.
void addFault(Faults& faults, const std::string& text) {
    // eot=XXXX needs exactly four hex digits and a nonzero value: eot=0110 sets 0x0110, while
    // eot=0000 and eot=110 are refused.
    if (text == "checksum")
        faults.badChecksumOnce = true;
    else if (text == "nak")
        faults.nakOnce = true;
    else if (text == "silent")
        faults.silent = true;
    else if (text == "hang")
        faults.hangOnce = true;
    else if (text == "eot")
        faults.refuseStatus = 0x0300;
    else if (text.rfind("eot=", 0) == 0 && text.size() == 8 &&
             std::all_of(text.begin() + 4, text.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }) &&
             std::stoul(text.substr(4), nullptr, 16) != 0)
        faults.refuseStatus = static_cast<std::uint16_t>(std::stoul(text.substr(4), nullptr, 16));
    else
        throw EZelnyError("Nieznana usterka: \"" + text +
                          "\" (dozwolone: checksum, nak, eot[=STATUS], silent, hang)");
}

} // namespace

SimOptions parseSimOptions(const std::vector<std::string>& arguments) {
    SimOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        // value() moves i past the option's argument, so the loop does not take the value as an
        // option; an option at the end with no value is an error.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= arguments.size()) throw EZelnyError("Brak wartości opcji " + option);
            return arguments[++i];
        };
        if (option == "--register")
            options.registerNumber = number(option, value(), 999999);
        else if (option == "--link")
            options.linkPath = value();
        else if (option == "--model")
            options.modelName = value();
        else if (option == "--no-deposits")
            options.deposits = false;
        else if (option == "--state")
            options.stateFile = value();
        else if (option == "--demo-sales")
            options.demoSales = true;
        else if (option == "--seed")
            options.seed = static_cast<unsigned>(number(option, value(), 4294967295ul));
        else if (option == "--fault")
            addFault(options.faults, value());
        else if (option == "--pace")
            options.pace = true;
        else if (option == "--baud")
            options.baud = static_cast<unsigned>(number(option, value(), 4000000));
        else if (option == "--once")
            options.once = true;
        else if (option == "--modem")
            options.modem = true;
        else if (option == "--dial-result")
            options.dialResult = static_cast<int>(number(option, value(), 99));
        else if (option == "--dial-time")
            options.dialMs = static_cast<unsigned>(number(option, value(), 600000));
        else if (option == "--hang-up-after")
            options.hangUpAfterMs = static_cast<unsigned>(number(option, value(), 600000));
        else if (option == "--verbose")
            options.verbose = true;
        else if (option == "--help" || option == "-h")
            options.help = true;
        else
            throw EZelnyError("Nieznana opcja: " + option);
    }
    // An empty --link value leaves linkPath as empty as no option at all, so the raw arguments are
    // searched for the option itself.
    if (options.linkPath.empty() &&
        std::find(arguments.begin(), arguments.end(), "--link") != arguments.end())
        throw EZelnyError("Pusta ścieżka opcji --link");
    // A modem-only option is refused without --modem wherever --modem would have appeared.
    for (const char* modemOption : {"--dial-result", "--dial-time", "--hang-up-after"})
        if (!options.modem && std::find(arguments.begin(), arguments.end(), modemOption) != arguments.end())
            throw EZelnyError(std::string("Opcja ") + modemOption + " wymaga opcji --modem");
    // number accepts 0, so a zero baud rate is refused here.
    if (options.baud == 0) throw EZelnyError("Nieprawidłowa wartość opcji --baud: \"0\"");
    // The model is resolved after the loop with the final --no-deposits setting, so the order of
    // --model and --no-deposits does not matter.
    const auto model = registerModel(options.modelName, options.deposits);
    if (!model)
        throw EZelnyError("Nieznany model kasy: \"" + options.modelName +
                          "\" (dozwolone: 235A, 235B, 237, 275, 277)");
    options.model = *model;
    return options;
}

} // namespace zelny::sim
