// zelny4-cli: the program's operations for scripts and the terminal.
#include "cli/Cli.h"
#include "common/Errors.h"

#include <iostream>

namespace {

using namespace zelny::cli;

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
};

void printUsage(std::ostream& out) {
    out << "Użycie:\n";
    for (const Command& c : commands)
        out << "  zelny4-cli " << c.usage << '\n';
    out << "Modele (--model): 235A, 235B, 237, 275, 277; bez opcji: konfiguracja zapisana przez program "
           "Zelny 4,\n"
           "a gdy jej nie ma, ER-A235P wersja A z kaucjami. --model włącza kaucje, --no-deposits je "
           "wyłącza.\n"
           "SEP: \",\" albo \".\" (domyślnie separator dziesiętny z LC_NUMERIC).\n";
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) {
        printUsage(std::cerr);
        return ExitUsage;
    }
    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        printUsage(std::cout);
        return ExitOk;
    }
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
    printError("Nieznane polecenie \"" + words[0] + "\".");
    printUsage(std::cerr);
    return ExitUsage;
}
