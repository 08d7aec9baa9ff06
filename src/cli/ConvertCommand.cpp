// zelny4-cli convert IN OUT: copy chosen sections of a document into a new
// one (written with the chosen decimal separator).
#include "cli/DocumentSession.h"

#include <iostream>

namespace zelny::cli {

// Without --sections all three sections (7) are wanted. Only sections that are both chosen and
// offered by ScanSections are loaded and then saved. The file is loaded before it is saved, and
// record counts are read from the loaded tables.
int runConvert(const std::vector<std::string>& words) {
    std::set<std::string> valueOptions = modelValueOptions;
    valueOptions.insert("--sections");
    const Arguments args = parseArguments(words, valueOptions, modelFlagOptions);
    if (args.positional.size() != 2)
        throw UsageError("Polecenie convert wymaga pliku wejściowego i wyjściowego.");
    const std::string& in = args.positional[0];
    const std::string& out = args.positional[1];
    const auto chosenList = args.value("--sections");
    const int chosen = chosenList ? sectionsFromList(*chosenList) : 7;
    DocumentSession s(args);

    const int present = s.doc.presentSections(in);
    const int offered = s.doc.ScanSections(in);
    // An explicit request for deposits on a model without a deposit table fails. Deposits merely
    // present in the file only draw the warning below.
    if (chosenList && (chosen & SectionDeposits) && !s.profile.DepositTable) {
        printError("Wybrany model kasy nie ma tabeli kaucji: sekcji Kaucje nie można przenieść.");
        return ExitFailure;
    }
    warnAboutSkippedDeposits(present & chosen, offered & chosen);
    const int sections = offered & chosen;
    if (sections == 0) {
        printError(formatText("Plik \"%s\" nie zawiera wybranych sekcji.", {in}));
        return ExitFailure;
    }
    s.doc.LoadDocument(in, sections, true);
    s.doc.SaveDocument(out, sections);
    for (int index = 0; index < 3; ++index)
        if (sections & (1 << index))
            std::cout << recordCountLine(index, s.dm.TableByIndex(index)->recordCount()) << '\n';
    return ExitOk;
}

} // namespace zelny::cli
