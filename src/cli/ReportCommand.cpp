// zelny4-cli report: the sales report of a document's sections, or of the
// tables read from the register with their counters.
#include "cli/Cli.h"
#include "cli/DocumentSession.h"
#include "cli/TerminalDialogs.h"
#include "common/Errors.h"
#include "common/TimeParts.h"
#include "exchange/SalesReport.h"
#include "history/HistoryArchive.h"
#include "history/RegisterMirror.h"

#include <clocale>
#include <ctime>
#include <iostream>

namespace zelny::cli {

namespace {

// The date and time as the user's locale (LC_TIME) writes them.
std::string localDateTime() {
    // Passing "" takes LC_TIME from the environment, so %x and %X below follow the user's locale.
    // This changes the process-wide LC_TIME category for the rest of the run.
    std::setlocale(LC_TIME, "");
    const std::time_t now = std::time(nullptr);
    const std::tm local = localTimeOf(now);
    char text[128];
    // strftime returns 0 when the text does not fit in 128 bytes. In that case n is 0 and the
    // result is an empty string.
    const std::size_t n = std::strftime(text, sizeof text, "%x %X", &local);
    return std::string(text, n);
}

} // namespace

// The words are copied so that "-o" can be rewritten as "--output" before parsing, which lets both
// spellings reach the same option.
int runReport(const std::vector<std::string>& rawWords) {
    std::vector<std::string> words = rawWords;
    for (std::string& w : words)
        if (w == "-o") w = "--output";
    // The value options are the model and transmission options plus --output and --register. The
    // flags are the model and transmission flags plus --from-register and --no-history.
    std::set<std::string> values = modelValueOptions;
    values.insert(transmissionValueOptions.begin(), transmissionValueOptions.end());
    values.insert({"--output", "--register"});
    std::set<std::string> flags = modelFlagOptions;
    flags.insert({"--from-register", "--no-history"});
    flags.insert(transmissionFlagOptions.begin(), transmissionFlagOptions.end());
    const Arguments args = parseArguments(words, values, flags);

    const bool fromRegister = args.has("--from-register");
    // --no-history and --register only steer reading from the register, so a report built from a
    // document refuses them.
    if (!fromRegister && (args.has("--no-history") || args.value("--register")))
        throw UsageError("Opcje --no-history i --register dotyczą tylko raportu z danych kasy (--from-register).");
    // --from-register takes one positional word (the section list). A document report takes two:
    // the list and the document file.
    if (args.positional.size() != (fromRegister ? 1u : 2u))
        throw UsageError(fromRegister ? "Polecenie report --from-register wymaga listy sekcji."
                                      : "Polecenie report wymaga listy sekcji i pliku dokumentu "
                                        "(albo opcji --from-register).");
    const int bits = sectionsFromList(args.positional[0]);
    const auto output = args.value("--output");
    if (!output || output->empty()) throw UsageError("Polecenie report wymaga pliku raportu (-o PLIK).");

    // A non-empty result means --register named several registers. A report is built from one
    // register only.
    if (registersFromArguments(args))
        throw UsageError("Raport z kasy (--from-register) powstaje z jednej kasy: podaj jedną nazwę w --register.");
    // host is declared first, so it is destroyed last, after session, settings and dialogs.
    VirtualRegisterHost host;
    DocumentSession session(args);
    const TransmissionSettings settings = transmissionFromArguments(args, host, session.profile.config());
    TerminalDialogs dialogs(session.dm, settings);
    // Each section flag is tested separately. Example: bits holding SectionGroups and
    // SectionDeposits gives {true, false, true}.
    const ReportSections ticked{(bits & SectionGroups) != 0, (bits & SectionCodes) != 0,
                                (bits & SectionDeposits) != 0};
    // This is only a warning: ticked is left as it is and the run goes on.
    if (ticked.deposits && !session.profile.config().kaucje)
        std::cerr << "Uwaga: wybrany model kasy nie obsługuje kaucji; raport nie zawiera sekcji Kaucje.\n";
    // tables is a mask of the sections the report will draw on. If it is 0, the command fails
    // before any document is read or any transmission starts.
    const int tables = SourceSections(EffectiveSections(ticked, session.profile), session.profile);
    if (tables == 0) {
        printError("Raport nie zawierałby żadnej sekcji.");
        return ExitFailure;
    }
    if (!fromRegister) {
        // The same rule as check: a document without data is no basis of a report.
        const std::string& document = args.positional[1];
        // offered is the mask of sections the document actually holds. Only its overlap with
        // tables is loaded below.
        const int offered = session.doc.ScanSections(document);
        warnAboutSkippedDeposits(session.doc.presentSections(document) & tables, offered & tables);
        if (offered == 0) {
            printError(noSectionsMessage(document));
            return ExitFailure;
        }
        // The document has data, but none of it is in the chosen sections.
        if ((offered & tables) == 0) {
            printError(formatText("Plik \"%s\" nie zawiera wybranych sekcji.", {document}));
            return ExitFailure;
        }
        session.doc.LoadDocument(document, offered & tables, true);
    }
    // localDateTime is passed as a function rather than a value, so the report reads the clock
    // when it needs the date.
    SalesReport report(session.dm, session.profile, dialogs, systemExchangeFileNames(),
                       session.doc.numberFormat(), localDateTime);
    // Both the archive and the mirror call identity when they need it. Without --register it gets
    // an empty name and falls back on the port and the profile.
    const auto identity = [&] {
        return registerIdentityOf(args.value("--register").value_or(""), settings.portName,
                                  session.profile.config());
    };
    HistoryArchive archive(defaultHistoryPath(), identity);
    RegisterMirror mirror(defaultHistoryPath(), identity);
    // A reading is archived only for a register-based report without --no-history. The mirror is
    // attached for every register-based report, and document reports get neither.
    if (fromRegister && !args.has("--no-history")) report.readingSink = &archive;
    if (fromRegister) report.mirror = &mirror;
    report.Run(*output, ticked, fromRegister ? ReportBasis::Register : ReportBasis::Editor);
    std::cout << "Zapisano raport w pliku \"" << *output << "\".\n";
    return ExitOk;
}

} // namespace zelny::cli
