// zelny4-cli send, delete-codes and read: the editors' transmission steps
// on a document's section, with the register on the configured port.
#include "cli/Cli.h"
#include "cli/DocumentSession.h"
#include "cli/TerminalDialogs.h"
#include "common/Errors.h"
#include "docfile/FileIo.h"
#include "exchange/EditorCommands.h"
#include "exchange/RegisterOperations.h"
#include "history/HistoryArchive.h"
#include "registers/RegisterJobs.h"

#include <iostream>

namespace zelny::cli {

namespace {

// Builds the value options shared by send, delete-codes and read (model and transmission options)
// plus the command's own.
std::set<std::string> transferValueOptions(std::initializer_list<std::string> more) {
    std::set<std::string> options = modelValueOptions;
    options.insert(transmissionValueOptions.begin(), transmissionValueOptions.end());
    options.insert(more);
    return options;
}

std::set<std::string> transferFlagOptions(std::initializer_list<std::string> more) {
    std::set<std::string> flags = modelFlagOptions;
    flags.insert(transmissionFlagOptions.begin(), transmissionFlagOptions.end());
    flags.insert(more);
    return flags;
}

// The document session with the person interface and the operations of
// the three editors.
struct TransferSession {
    VirtualRegisterHost host; // ends last: the port is closed by then
    DocumentSession document;
    TransmissionSettings settings;
    TerminalDialogs dialogs;
    ExchangeFileNames files = systemExchangeFileNames();
    // Default member initializers run in declaration order, so these three operations get an
    // already constructed document, dialogs and files.
    GroupOperations groups{document.dm, document.profile, dialogs, files};
    CodeOperations codes{document.dm, document.profile, dialogs, files};
    DepositOperations deposits{document.dm, document.profile, dialogs, files};

    // settings depends on host and on document's profile, both of which are declared earlier.
    explicit TransferSession(const Arguments& args)
        : document(args), settings(transmissionFromArguments(args, host, document.profile.config())),
          dialogs(document.dm, settings) {}

    void requireTable(int index) const { document.requireTable(index); }
};

// The rows of MDKody with the given numbers, in ascending order.
std::vector<Bookmark> codeSelection(Table& codes, const std::vector<int>& numbers) {
    std::vector<Bookmark> selection;
    for (const int n : numbers) {
        // For each requested number, this does a linear search for the first row whose Numer
        // matches. The bookmarks follow the order of numbers, and a repeated number gives a
        // repeated bookmark.
        int found = -1;
        for (int row = 0; row < codes.recordCount() && found < 0; ++row)
            if (codes.integerAt(row, "Numer") == n) found = row;
        // A single missing number aborts before anything is sent.
        if (found < 0) throw EZelnyError(formatText("W sekcji Kody pliku nie ma kodu numer %d.", {n}));
        selection.push_back(codes.bookmarkAt(found));
    }
    return selection;
}

// The command on the registers --register names when it names several:
// one result line each, on all of them at once.
std::optional<int> runOnRegisters(const Arguments& args, const RegisterWork& work) {
    // nullopt means --register did not name several registers. The caller then goes on with a
    // single document session.
    const auto registers = registersFromArguments(args);
    if (!registers) return std::nullopt;
    VirtualRegisterHost host;
    RegisterRun run(*registers, host);
    std::vector<RegisterOutcome> outcomes;
    {
        // The guard covers only the run itself, so the handler is already removed when results are
        // printed.
        StopOnInterrupt stop(run.stopRequest());
        outcomes = run.run(work);
    }
    return printRegisterResults(*registers, outcomes);
}

} // namespace

int runSend(const std::vector<std::string>& words) {
    // Only send accepts --only, as a value option.
    const Arguments args = parseArguments(words, transferValueOptions({"--only"}), transferFlagOptions({}));
    if (args.positional.size() != 2) throw UsageError("Polecenie send wymaga nazwy tabeli i pliku.");
    const int index = tableIndexFromName(args.positional[0]);
    const std::string& file = args.positional[1];
    const auto only = args.value("--only");
    // Table index 1 is kody; --only is refused for any other table.
    if (only && index != 1) throw UsageError("Opcja --only dotyczy tylko tabeli kody.");
    const std::vector<int> numbers = only ? numberList(*only) : std::vector<int>{};

    // Checking value("--register") first skips registersFromArguments when there is no --register
    // at all.
    if (only && args.value("--register") && registersFromArguments(args))
        throw UsageError("Opcji --only nie łączy się z wysyłaniem do kilku kas.");
    // If several registers are named, the whole command ends here with their combined status.
    if (const auto status = runOnRegisters(args, sendTableWork(file, index, numberFormatFromArguments(args))))
        return *status;

    TransferSession s(args);
    s.requireTable(index);
    // Example: index 2 (kaucje) gives bit 4, and only that section is checked and loaded.
    const int bit = 1 << index;
    if (!(s.document.doc.presentSections(file) & bit))
        throw EZelnyError(formatText("Plik \"%s\" nie zawiera sekcji %s.", {file, sectionNames[index]}));
    s.document.doc.LoadDocument(file, bit, true);
    Table& table = *s.document.dm.TableByIndex(index);

    // sent defaults to the number of rows loaded. With --only it becomes the number of selected
    // codes, e.g. 40 rows with --only 5,17 reports 2.
    int sent = table.recordCount();
    if (index == 0) {
        s.groups.SendGroups();
    } else if (index == 2) {
        s.deposits.SendDeposits();
    } else if (only) {
        const auto selection = codeSelection(table, numbers);
        s.codes.SendSelectedCodes(selection);
        sent = static_cast<int>(selection.size());
    } else {
        s.codes.SendCodes();
    }
    std::cout << "Wysłano do kasy. " << recordCountLine(index, sent) << '\n';
    return ExitOk;
}

int runDeleteCodes(const std::vector<std::string>& words) {
    const Arguments args = parseArguments(words, transferValueOptions({}), transferFlagOptions({"--yes"}));
    if (args.positional.size() != 1)
        throw UsageError("Polecenie delete-codes wymaga listy numerów kodów, np. 5,17,23-30.");
    const std::vector<int> numbers = numberList(args.positional[0]);

    // What is deleted in the register cannot be brought back: someone says
    // so, on the terminal or with --yes.
    const auto confirmed = [&](Dialogs& dialogs) {
        // --yes skips the question. Without a terminal and without --yes the command fails. If the
        // user declines, "Nic nie skasowano." is printed and the command returns ExitFailure.
        if (args.has("--yes")) return true;
        if (!inputIsTerminal())
            throw EZelnyError("Kasowanie kodów w kasie wymaga potwierdzenia: bez terminala podaj opcję --yes.");
        if (ConfirmDeleteInRegister(dialogs, static_cast<int>(numbers.size()))) return true;
        printError("Nic nie skasowano.");
        return false;
    };
    // With several registers no document is needed. A default profile, an empty TDM and default
    // settings are enough to ask the question on the terminal.
    if (registersFromArguments(args)) {
        const ModelProfile profile;
        const TDM dm(profile);
        TerminalDialogs asking(dm, TransmissionSettings{});
        if (!confirmed(asking)) return ExitFailure;
        // runOnRegisters has a value here because registersFromArguments was non-empty just above.
        return *runOnRegisters(args, deleteCodesWork(numbers));
    }

    TransferSession s(args);
    // The deletion records are added to MDKody before the question is asked. If the user declines,
    // nothing is sent.
    const std::vector<Bookmark> selection = appendDeletionRecords(s.document.dm.MDKody, numbers);
    if (!confirmed(s.dialogs)) return ExitFailure;
    s.codes.DeleteSelectedCodes(selection);
    std::cout << "Skasowano w kasie. " << recordCountLine(1, static_cast<int>(selection.size())) << '\n';
    return ExitOk;
}

int runRead(const std::vector<std::string>& rawWords) {
    // "-o FILE" is the short form of "--output FILE".
    std::vector<std::string> words = rawWords;
    for (std::string& w : words)
        if (w == "-o") w = "--output";
    // The flag set is built by a lambda called in place.
    const Arguments args = parseArguments(words, transferValueOptions({"--output", "--register"}), [] {
        return transferFlagOptions({"--counters", "--no-history"});
    }());
    if (args.positional.size() != 1) throw UsageError("Polecenie read wymaga nazwy tabeli.");
    const int index = tableIndexFromName(args.positional[0]);
    const auto output = args.value("--output");
    if (!output || output->empty()) throw UsageError("Polecenie read wymaga pliku wyjściowego (-o PLIK).");

    // --no-history is refused unless --counters is given.
    if (!args.has("--counters") && args.has("--no-history"))
        throw UsageError("Opcja --no-history dotyczy tylko odczytu z licznikami (--counters).");
    const bool several = registersFromArguments(args).has_value();
    // With several registers each one writes its own file, so the name needs {kasa}. {kasa} in
    // turn needs --register to have a name to insert.
    if (several && output->find("{kasa}") == std::string::npos)
        throw UsageError("Przy odczycie z kilku kas nazwa pliku (-o) musi zawierać {kasa}, aby każda kasa miała "
                         "swój plik.");
    if (!args.value("--register") && output->find("{kasa}") != std::string::npos)
        throw UsageError("{kasa} w nazwie pliku (-o) wymaga opcji --register.");
    if (const auto status = runOnRegisters(
            args, readTableWork(index, args.has("--counters"), !args.has("--no-history"), *output,
                                       numberFormatFromArguments(args))))
        return *status;

    TransferSession s(args);
    s.requireTable(index);
    // The register name (empty without --register) and today's date are substituted into the -o
    // pattern.
    const std::string file =
        outputFileName(*output, args.value("--register").value_or(""), today());
    checkSaveTarget(file); // before the register is asked anything
    const ReadChoice choice{args.has("--counters"), true};
    HistoryArchive archive(defaultHistoryPath(), [&] {
        return registerIdentityOf(args.value("--register").value_or(""), s.settings.portName,
                                  s.document.profile.config());
    });
    // Unless --no-history is given, the archive is attached to all three editors' operations,
    // whichever table is read.
    if (!args.has("--no-history"))
        for (RegisterOperations* o : std::initializer_list<RegisterOperations*>{&s.groups, &s.codes, &s.deposits})
            o->readingSink = &archive;
    std::string totals;
    // Totals are formatted as money using the document's decimal separator.
    const NumberFormat money = moneyFormatOfLocale(s.document.doc.numberFormat().decimalSeparator);
    if (index == 0) {
        s.groups.ReadGroups(choice);
        totals = s.groups.TotalsMessage(money);
    } else if (index == 1) {
        s.codes.ReadCodes(choice);
        totals = s.codes.TotalsMessage(money);
    } else {
        s.deposits.ReadDeposits(choice);
        totals = s.deposits.TotalsMessage(money);
    }
    // Only the section of the table that was read is written to the file.
    s.document.doc.SaveDocument(file, 1 << index);
    std::cout << recordCountLine(index, s.document.dm.TableByIndex(index)->recordCount()) << '\n';
    // Sales totals exist only for a reading with counters.
    if (choice.withCounters) std::cout << terminalText(totals) << '\n';
    return ExitOk;
}

} // namespace zelny::cli
