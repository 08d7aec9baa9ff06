// zelny4-cli: the program's operations for scripts and the terminal.
#include "cli/Cli.h"
#include "common/Errors.h"

#include <iostream>

namespace {

using namespace zelny::cli;

// name is matched against the first word. usage is one line of the help text. run receives the
// words after the command name and returns the exit status.
struct Command {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>&);
};

// A further command is one more file and one more line here.
const Command commands[] = {
    {"check", "check PLIK [--model M] [--no-deposits] [--decimal SEP]", runCheck},
    {"convert",
     "convert WEJŚCIE WYJŚCIE [--sections grupy,kody,kaucje] [--model M] [--no-deposits] [--decimal SEP]",
     runConvert},
    {"ports", "ports", runPorts},
    {"engine", "engine [--port NAZWA] PARAMETRY", runEngine},
    {"send",
     "send grupy|kody|kaucje PLIK [--only 5,17,23-30 | --changed|--changed-or-full [--delete-missing [--yes]]] "
     "[--verify] [--port NAZWA] [--baud N] [--dial NUMER [--modem NAZWA] [--pulse]] [--model M] [--no-deposits] "
     "[--register KASY] [--decimal SEP]",
     runSend},
    {"delete-codes",
     "delete-codes 5,17,23-30 [--yes] [--port NAZWA] [--baud N] [--dial NUMER [--modem NAZWA] [--pulse]] [--model M] "
     "[--no-deposits] [--register KASY]",
     runDeleteCodes},
    {"read",
     "read grupy|kody|kaucje -o PLIK [--counters [--no-history]] [--port NAZWA] [--baud N] [--dial NUMER [--modem NAZWA] "
     "[--pulse]] [--model M] [--no-deposits] [--register KASY] [--decimal SEP]",
     runRead},
    {"report",
     "report grupy,kody,kaucje DOKUMENT|--from-register [--no-history] -o PLIK [--port NAZWA] [--baud N] [--dial NUMER "
     "[--modem NAZWA] [--pulse]] [--model M] [--no-deposits] [--register KASA] [--decimal SEP]",
     runReport},
    {"export",
     "export grupy|kody|kaucje DOKUMENT -o PLIK.csv|PLIK.xlsx [--counters] [--model M] [--no-deposits]",
     runExport},
    {"import",
     "import grupy|kody|kaucje PLIK.csv|PLIK.xlsx -o DOKUMENT [--into ISTNIEJĄCY] [--mode replace|merge] "
     "[--skip-invalid] [--model M] [--no-deposits] [--decimal SEP]",
     runImport},
    {"history",
     "history list [--register NAZWA]\n"
     "  zelny4-cli history report --from RRRR-MM-DD --to RRRR-MM-DD --table grupy|kody|kaucje [--register NAZWA] "
     "[--top N] [-o PLIK.csv|PLIK.xlsx]\n"
     "  zelny4-cli history import DOKUMENT --date RRRR-MM-DD [--register NAZWA] [--model M] [--no-deposits] "
     "[--decimal SEP]",
     runHistory},
};

// Each usage entry is printed after "zelny4-cli". The history entry carries its own newlines and
// prefixes, so its three forms line up with the others.
void printUsage(std::ostream& out) {
    out << "Użycie:\n";
    for (const Command& c : commands)
        out << "  zelny4-cli " << c.usage << '\n';
    out << "Modele (--model): 235A, 235B, 237, 275, 277; bez opcji: konfiguracja zapisana przez program "
           "Zelny 4,\n"
           "a gdy jej nie ma, ER-A235P wersja A z kaucjami. --model włącza kaucje, --no-deposits je "
           "wyłącza.\n"
           "SEP: \",\" albo \".\" (domyślnie separator dziesiętny z LC_NUMERIC).\n"
           "Port i prędkość (--port, --baud): domyślnie ustawienia transmisji programu Zelny 4, a gdy ich "
           "nie ma,\n"
           "COM1 i 9600. ports wypisuje porty szeregowe tego komputera (ścieżka, po niej opis "
           "urządzenia USB),\n"
           "nie otwierając żadnego. --port wirtualna: wbudowana kasa wirtualna (do nauki i prób), jej stan\n"
           "w $XDG_DATA_HOME/KWOR S.C./Zelny 4/kasa-wirtualna.txt. --register bierze port, prędkość i model z\n"
           "listy kas (kasy.ini obok pliku ustawień): NAZWA, NAZWA1,NAZWA2 albo all (wszystkie naraz, po jednym\n"
           "wierszu wyniku na kasę); nazwa kasy oznacza też jej odczyty w historii i jej zapamiętany stan.\n"
           "W pliku read -o {kasa} to nazwa kasy, {data} dzisiejsza data (RRRR-MM-DD).\n"
           "--only (send kody) wysyła tylko kody o podanych numerach. --changed wysyła tylko\n"
           "rekordy różne od zapamiętanego stanu kasy (--delete-missing kasuje w kasie kody, których nie ma w "
           "dokumencie;\n--changed-or-full bez znanego stanu wysyła całą tabelę), --verify odczytuje tabelę po "
           "wysłaniu i wypisuje różnice.\nCtrl+C "
           "(także SIGTERM i SIGHUP)\n"
           "przerywa transmisję. engine wypisuje przebieg transmisji na stdout, pozostałe polecenia na "
           "stderr.\n"
           "Połączenie modemowe (send, delete-codes, read, report): --dial NUMER najpierw dzwoni przez "
           "modem na porcie --port\n"
           "albo przez modem --modem NAZWA z listy modemów programu Zelny 4 (wybieranie tonowe, "
           "--pulse: impulsowe),\n"
           "a po transmisji rozłącza.\n"
           "export zapisuje tabelę dokumentu jako arkusz CSV albo XLSX (--counters: z licznikami "
           "sprzedaży).\n"
           "import wczytuje arkusz do tabeli: nowego dokumentu albo dokumentu --into; --mode merge "
           "(domyślnie)\n"
           "zmienia rekordy o tych samych numerach i dodaje nowe, replace najpierw opróżnia tabelę. Gdy "
           "któryś\n"
           "wiersz jest błędny, nic nie jest importowane, chyba że podano --skip-invalid.\n"
           "read --counters zapisuje odczyt w historii sprzedaży (--no-history: nie zapisuje; --register: "
           "nazwa kasy,\n"
           "domyślnie port, numer kasy i model). history report liczy sprzedaż z okresu z kolejnych "
           "odczytów tej samej kasy;\n"
           "bez -o wypisuje wiersze na stdout. history import zapisuje dokument z licznikami jako odczyt z "
           "końca podanego dnia.\n";
}

} // namespace

int main(int argc, char** argv) {
    // This comes before any output, so that on Windows even the usage text and errors reach the
    // console as UTF-8.
    prepareTerminal();
    // argv[0] is the program's name and is left out.
    const std::vector<std::string> words(argv + 1, argv + argc);
    // With no words at all, usage goes to stderr and the status is ExitUsage.
    if (words.empty()) {
        printUsage(std::cerr);
        return ExitUsage;
    }
    // Help that was asked for goes to stdout and ends with ExitOk.
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        printUsage(std::cout);
        return ExitOk;
    }
    // Commands are scanned in table order and the first matching name runs.
    for (const Command& c : commands) {
        if (words[0] != c.name) continue;
        try {
            return c.run(std::vector<std::string>(words.begin() + 1, words.end()));
        } catch (const UsageError& e) {
            printError(e.what());
            printUsage(std::cerr);
            return ExitUsage;
        } catch (const zelny::EZelnyError& e) {
            printError(e.what());
            return ExitFailure;
        } catch (const zelny::ESilentAbort&) {
            return ExitFailure;
        } catch (const std::exception& e) {
            printError(std::string("Błąd wewnętrzny: ") + e.what());
            return ExitFailure;
        }
    }
    // No command matched the first word: report it and show the usage.
    printError("Nieznane polecenie \"" + words[0] + "\".");
    printUsage(std::cerr);
    return ExitUsage;
}
