// zelny4-cli import: a spreadsheet read into one table of a document, new
// or existing; the bad rows are listed on stderr.
#include "cli/DocumentSession.h"
#include "exchange/SheetColumns.h"
#include "exchange/SpreadsheetImport.h"

#include <iostream>

namespace zelny::cli {

namespace {

// An absent --mode means merge; only "merge" and "replace" are accepted.
ImportMode modeFromArguments(const Arguments& args) {
    const auto mode = args.value("--mode");
    if (!mode || *mode == "merge") return ImportMode::Merge;
    if (*mode == "replace") return ImportMode::Replace;
    throw UsageError(formatText("Nieznany tryb \"%s\". Dozwolone: merge, replace.", {*mode}));
}

} // namespace

// "-o" is rewritten to "--output" before parsing. The output file and the import mode are checked
// before the session is created.
int runImport(const std::vector<std::string>& rawWords) {
    std::vector<std::string> words = rawWords;
    for (std::string& w : words)
        if (w == "-o") w = "--output";
    std::set<std::string> values = modelValueOptions;
    values.insert({"--output", "--into", "--mode"});
    std::set<std::string> flags = modelFlagOptions;
    flags.insert("--skip-invalid");
    const Arguments args = parseArguments(words, values, flags);
    if (args.positional.size() != 2)
        throw UsageError("Polecenie import wymaga nazwy tabeli i pliku arkusza.");
    const int index = tableIndexFromName(args.positional[0]);
    const std::string& sheetFile = args.positional[1];
    const auto output = args.value("--output");
    if (!output || output->empty()) throw UsageError("Polecenie import wymaga pliku dokumentu (-o PLIK).");
    const ImportOptions options{modeFromArguments(args), args.has("--skip-invalid")};

    DocumentSession s(args);
    s.requireTable(index);
    const int bit = 1 << index;
    int sections = bit;
    // With --into, the existing document is loaded first with every section the model offers, so
    // the save writes those sections back along with the imported table. Without --into, the
    // output holds only the imported table.
    if (const auto into = args.value("--into")) {
        const int present = s.doc.presentSections(*into);
        const int offered = s.doc.ScanSections(*into);
        warnAboutSkippedDeposits(present, offered);
        s.doc.LoadDocument(*into, offered, true);
        sections |= offered;
    }
    const Sheet sheet = readSheetFile(sheetFile);
    const ImportResult result = ImportSheet(s.dm, index, sheet, options);
    for (const std::string& column : result.unknownColumns)
        printError(formatText("Uwaga: nieznana kolumna \"%s\" została pominięta.", {column}));
    for (const RowProblem& p : result.problems)
        printError(problemLine(p));
    // When ImportSheet reports nothing applied and at least one bad row, the output file is not
    // written and the command fails.
    if (!result.applied && result.badRows > 0) {
        printError(formatText("Wiersze z błędami: %d. Nic nie zostało zaimportowane (zob. --skip-invalid).",
                              {result.badRows}));
        return ExitFailure;
    }
    s.doc.SaveDocument(*output, sections);
    std::cout << formatText(
                     "%s: zaimportowano %d (nowe: %d, zmienione: %d)",
                     {sectionNames[index], result.added + result.updated, result.added, result.updated})
              << '\n';
    // Bad rows that remain after a successful save are reported as skipped, on stderr.
    if (result.badRows > 0) printError(formatText("Pominięte wiersze z błędami: %d.", {result.badRows}));
    std::cout << recordCountLine(index, s.dm.TableByIndex(index)->recordCount()) << '\n';
    return ExitOk;
}

} // namespace zelny::cli
