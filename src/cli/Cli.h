#pragma once
// zelny4-cli: what every command shares. Messages are Polish, UTF-8; exit
// status 0 on success, 1 on failure (message on stderr), 2 on a usage error.
#include "data/ModelProfile.h"
#include "data/Table.h"
#include "common/Format.h"
#include "engine/Transmission.h"
#include "registers/RegisterList.h"
#include "registers/RegisterRun.h"
#include "registers/VirtualRegisterHost.h"

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelny::cli {

enum ExitCode : int { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

// A command line the command cannot make sense of.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values; // "--model" -> "277"
    std::set<std::string> flags;               // "--no-deposits"

    bool has(const std::string& flag) const { return flags.count(flag) > 0; }
    std::optional<std::string> value(const std::string& option) const;
};

// Splits the words after the command name. Options take their value as the
// next word or after "="; anything not listed is a usage error.
Arguments parseArguments(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
                         const std::set<std::string>& flagOptions);

// The model and deposit settings the desktop program stored, if it has.
std::optional<ModelConfig> readStoredConfiguration();
// The register --register names when it names one (not "all" nor a list).
// Raises EZelnyError for a name the register list does not hold, and a
// usage error when --port, --baud, --model or --no-deposits come with it.
std::optional<RegisterEntry> registerFromArguments(const Arguments& args);
// The registers of --register when it names several ("all", "A,B,C"); none
// otherwise.
std::optional<std::vector<RegisterEntry>> registersFromArguments(const Arguments& args);

// --port / --baud (or --register) over the stored transmission settings,
// else COM1 at 9600. The virtual register ("--port wirtualna", or chosen in
// the desktop program) is started in host for the model.
// --dial NUMER places a call first through the modem on --port, or on the
// port of --modem NAZWA from the modem list (tone dialling unless --pulse or
// the listed modem says pulse), and hangs up after each run. The desktop
// program's modem connection is refused: its call is not the tool's.
TransmissionSettings transmissionFromArguments(const Arguments& args, VirtualRegisterHost& host,
                                               const ModelConfig& model);
inline const std::set<std::string> transmissionValueOptions = {"--port", "--baud", "--dial", "--modem", "--register"};
inline const std::set<std::string> transmissionFlagOptions = {"--pulse"};

// "5,17,23-30" -> 5, 17, 23, ..., 30 (ascending, each once).
std::vector<int> numberList(const std::string& list);

// The clashing names of MDPowtNazwy on stderr, one a line.
void printDuplicateNames(const Table& list);

// --model / --no-deposits (or the model of --register) over the stored
// configuration, else the fresh-machine default (ER-A235P version A with
// deposits).
ModelConfig modelFromArguments(const Arguments& args);
// --decimal, else the decimal separator of LC_NUMERIC.
NumberFormat numberFormatFromArguments(const Arguments& args);

// The money format of the user's locale (LC_MONETARY, LC_NUMERIC); the
// separator given when the locale names none.
NumberFormat moneyFormatOfLocale(char fallbackDecimal);

// "grupy,kody" -> section bits.
int sectionsFromList(const std::string& list);
// "Kody: 3 rekordy"
std::string recordCountLine(int sectionIndex, int count);

// "Plik \"%s\" nie zawiera danych do wczytania (...)": a document without
// any section the model offers, for every command that loads one.
std::string noSectionsMessage(const std::string& file);

// "Uwaga: ..." on stderr when the file holds deposits the model has no
// table for.
void warnAboutSkippedDeposits(int present, int offered);

// Line ends of a message ("\r\n", "\r") turned into the terminal's.
std::string terminalText(const std::string& message);
// Writes a message on stderr, line ends turned into the terminal's.
void printError(const std::string& message);
// Someone can answer a question on standard input.
bool inputIsTerminal();
// The character set of the locale in force (LC_CTYPE) is UTF-8.
bool localeTextIsUtf8();
// Makes the terminal show the program's UTF-8 output as it is.
void prepareTerminal();

// "grupy", "kody", "kaucje" -> 0, 1, 2 (the data module's table index).
int tableIndexFromName(const std::string& name);

// The model and decimal options every document command takes, for usage.
inline const std::set<std::string> modelValueOptions = {"--model", "--decimal"};
inline const std::set<std::string> modelFlagOptions = {"--no-deposits"};

// Prints one result line a register on stdout; ExitFailure when any failed.
int printRegisterResults(const std::vector<RegisterEntry>& registers, const std::vector<RegisterOutcome>& outcomes);

// Commands, one file each: they take the words after the command name.
int runCheck(const std::vector<std::string>& words);
int runConvert(const std::vector<std::string>& words);
int runEngine(const std::vector<std::string>& words);
int runSend(const std::vector<std::string>& words);
int runDeleteCodes(const std::vector<std::string>& words);
int runRead(const std::vector<std::string>& words);
int runReport(const std::vector<std::string>& words);
int runPorts(const std::vector<std::string>& words);
int runExport(const std::vector<std::string>& words);
int runImport(const std::vector<std::string>& words);
int runHistory(const std::vector<std::string>& words);

} // namespace zelny::cli
