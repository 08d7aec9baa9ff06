// zelny4-cli history: the readings kept in the sales history, the sales of
// a period made from them, and old documents with counters brought in.
#include "cli/Cli.h"
#include "app/SettingsStore.h"
#include "cli/DocumentSession.h"
#include "common/Errors.h"
#include "exchange/CsvWriter.h"
#include "exchange/SpreadsheetExport.h"
#include "history/HistoryArchive.h"
#include "history/PeriodReport.h"

#include <charconv>
#include <iostream>

namespace zelny::cli {

namespace {

// The register a report is about: the one named, or the only one there is.
std::string chosenRegister(HistoryStore& store, const Arguments& args) {
    // A --register name must match exactly one stored register. Without that option, history
    // holding no readings or several registers is an error, and in the second case the error lists
    // the register names.
    const std::vector<std::string> registers = store.registers();
    if (const auto name = args.value("--register")) {
        for (const std::string& r : registers)
            if (r == *name) return r;
        throw EZelnyError(formatText("W historii sprzedaży nie ma odczytów kasy \"%s\".", {*name}));
    }
    if (registers.empty()) throw EZelnyError("Historia sprzedaży nie zawiera jeszcze żadnego odczytu.");
    if (registers.size() > 1) {
        std::string list;
        for (const std::string& r : registers)
            list += "\n  " + r;
        throw UsageError("Historia sprzedaży zawiera odczyty kilku kas; wybierz jedną opcją --register:" + list);
    }
    return registers.front();
}

// The port the desktop program reads through (the register a read on this PC
// would name), COM1 on a fresh machine.
std::string configuredPort() {
    // The store is read only for its port name; an empty one falls back to COM1.
    SettingsStore store = SettingsStore::platformDefault();
    store.read();
    return store.values.portName.empty() ? "COM1" : store.values.portName;
}

// Prints one tab-separated line per reading: local time, register key, table name and record
// count. When --register is absent, an empty name is passed to listReadings.
int runList(const std::vector<std::string>& words) {
    const Arguments args = parseArguments(words, {"--register"}, {});
    if (!args.positional.empty()) throw UsageError("Polecenie history list nie przyjmuje innych argumentów.");
    auto store = openHistoryStore(defaultHistoryPath());
    for (const ReadingSummary& r : store->listReadings(args.value("--register").value_or("")))
        std::cout << r.takenLocal << '\t' << r.registerKey << '\t' << historyTableName(r.table) << '\t'
                  << r.recordCount << '\n';
    return ExitOk;
}

// Every option is checked before the history store is opened: the period range, then the table
// name, --top and the output format.
int runHistoryReport(const std::vector<std::string>& rawWords) {
    std::vector<std::string> words = rawWords;
    for (std::string& w : words)
        if (w == "-o") w = "--output";
    const Arguments args = parseArguments(words, {"--from", "--to", "--table", "--register", "--top", "--output"}, {});
    if (!args.positional.empty()) throw UsageError("Polecenie history report nie przyjmuje innych argumentów.");
    const auto from = args.value("--from"), to = args.value("--to"), table = args.value("--table");
    if (!from || !to || !table)
        throw UsageError("Polecenie history report wymaga opcji --from, --to i --table.");
    try {
        checkReportRange(*from, *to);
    } catch (const EZelnyError& e) {
        throw UsageError(e.what());
    }
    const int index = tableIndexFromName(*table);
    std::optional<int> top;
    if (const auto n = args.value("--top")) {
        int v = 0;
        // from_chars accepts no leading whitespace, '+' or trailing text, so "10" passes while
        // "10x" fails. "0" and "-3" parse but fail the positive check.
        const auto [end, error] = std::from_chars(n->data(), n->data() + n->size(), v);
        if (error != std::errc() || end != n->data() + n->size() || v <= 0)
            throw UsageError(formatText("Liczba rekordów (--top) musi być dodatnia, a podano \"%s\".", {*n}));
        top = v;
    }
    const auto output = args.value("--output");
    if (output) {
        if (output->empty()) throw UsageError("Nazwa pliku raportu (-o) nie może być pusta.");
        try {
            sheetFormatOf(*output);
        } catch (const EZelnyError& e) {
            throw UsageError(e.what());
        }
    }

    auto store = openHistoryStore(defaultHistoryPath());
    PeriodReport report = computeReport(*store, {chosenRegister(*store, args), index, *from, *to});
    // Rows are cut to the top count before the sheet is built, so both file and terminal output
    // show the cut list.
    if (top) keepTopRows(report, *top);
    const Sheet sheet = reportSheet(report, index);
    if (output) {
        writeSheet(sheet, "Historia", *output);
        std::cout << formatText("Zapisano sprzedaż z okresu %s – %s (odczytów: %d) w pliku \"%s\".",
                                {*from, *to, report.readings, *output})
                  << '\n';
    } else {
        // The same rows on the terminal, without the spreadsheet's byte order mark.
        std::string text = writeCsv(sheet).substr(3);
        // Carriage returns are dropped so the CSV lines end with LF alone on the terminal.
        std::string lines;
        for (const char c : text)
            if (c != '\r') lines += c;
        std::cout << lines;
    }
    return ExitOk;
}

// The document is loaded with counters kept and with every section the model offers. Each loaded
// table is then added to history as one reading under the same register identity and time, and a
// line is printed for each. The identity is built from --register (empty if absent), the
// configured port and the model configuration.
int runHistoryImport(const std::vector<std::string>& words) {
    std::set<std::string> values = modelValueOptions;
    values.insert({"--date", "--register"});
    const Arguments args = parseArguments(words, values, modelFlagOptions);
    if (args.positional.size() != 1) throw UsageError("Polecenie history import wymaga pliku dokumentu.");
    const auto date = args.value("--date");
    if (!date) throw UsageError("Polecenie history import wymaga daty odczytu (--date RRRR-MM-DD).");
    const std::string& file = args.positional[0];
    ReadingTime time;
    try {
        // The document holds what the counters showed at the end of that day.
        time = readingTimeAt(*date, "23:59:59");
    } catch (const EZelnyError& e) {
        throw UsageError(e.what());
    }

    DocumentSession s(args);
    keepCountersOnLoad(s.doc, s.doc.numberFormat());
    const int offered = s.doc.ScanSections(file);
    warnAboutSkippedDeposits(s.doc.presentSections(file), offered);
    if (offered == 0) throw EZelnyError(noSectionsMessage(file));
    s.doc.LoadDocument(file, offered, true);
    const RegisterIdentity source =
        registerIdentityOf(args.value("--register").value_or(""), configuredPort(), s.profile.config());
    auto store = openHistoryStore(defaultHistoryPath());
    for (int index = 0; index < 3; ++index) {
        if (!(offered & (1 << index))) continue;
        const Table& table = *s.dm.TableByIndex(index);
        store->addReading(readingOfTable(table, index, source, time));
        std::cout << "Zapisano w historii sprzedaży (" << source.key() << ", " << *date
                  << "). " << recordCountLine(index, table.recordCount()) << '\n';
    }
    return ExitOk;
}

} // namespace

// The first word chooses the subcommand and only the remaining words reach its parser.
int runHistory(const std::vector<std::string>& words) {
    if (words.empty()) throw UsageError("Polecenie history wymaga podpolecenia: list, report albo import.");
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    if (words[0] == "list") return runList(rest);
    if (words[0] == "report") return runHistoryReport(rest);
    if (words[0] == "import") return runHistoryImport(rest);
    throw UsageError(formatText("Nieznane podpolecenie history \"%s\".", {words[0]}));
}

} // namespace zelny::cli
