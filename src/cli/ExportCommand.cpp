// zelny4-cli export: one table of a document written as a spreadsheet.
#include "cli/DocumentSession.h"
#include "exchange/SpreadsheetExport.h"

#include <iostream>

namespace zelny::cli {

// "-o" is rewritten to "--output" because parseArguments treats only "--" words as options.
// Arguments and the output format, via sheetFormatOf, are checked before any document is read, so
// a bad file extension fails as a usage error. With --counters, keepCountersOnLoad is set up
// before loading. Only the requested section is loaded, and a document without it is an error.
int runExport(const std::vector<std::string>& rawWords) {
    std::vector<std::string> words = rawWords;
    for (std::string& w : words)
        if (w == "-o") w = "--output";
    std::set<std::string> values = modelValueOptions;
    values.insert("--output");
    std::set<std::string> flags = modelFlagOptions;
    flags.insert("--counters");
    const Arguments args = parseArguments(words, values, flags);
    if (args.positional.size() != 2)
        throw UsageError("Polecenie export wymaga nazwy tabeli i pliku dokumentu.");
    const int index = tableIndexFromName(args.positional[0]);
    const std::string& document = args.positional[1];
    const auto output = args.value("--output");
    if (!output || output->empty()) throw UsageError("Polecenie export wymaga pliku arkusza (-o PLIK).");
    try {
        sheetFormatOf(*output);
    } catch (const EZelnyError& e) {
        throw UsageError(e.what());
    }

    DocumentSession s(args);
    s.requireTable(index);
    const bool counters = args.has("--counters");
    if (counters) keepCountersOnLoad(s.doc, s.doc.numberFormat());
    const int bit = 1 << index;
    if (!(s.doc.presentSections(document) & bit))
        throw EZelnyError(formatText("Plik \"%s\" nie zawiera sekcji %s.", {document, sectionNames[index]}));
    s.doc.LoadDocument(document, bit, true);
    Table& table = *s.dm.TableByIndex(index);
    ExportTable(table, index, *output, counters);
    std::cout << recordCountLine(index, table.recordCount()) << '\n';
    return ExitOk;
}

} // namespace zelny::cli
