// zelny4-cli check FILE: load every section the model offers and run the
// checks that come before a send.
#include "cli/DocumentSession.h"
#include "common/Errors.h"

#include <iostream>

namespace zelny::cli {

namespace {

// Collects nothing: the clashing names are read from MDPowtNazwy afterwards.
class QuietDialogs : public Dialogs {
public:
    // Every question is answered Cancel, so nothing waits for input.
    Answer ask(const std::string&, Severity) override { return Answer::Cancel; }
    Answer askDestructive(const std::string&, Severity, Choices) override { return Answer::Cancel; }
    void tell(const std::string&, Severity) override {}
    // The step runs at once, with no wait display.
    void runWithWait(const std::string&, const std::function<void()>& step) override { step(); }
    // A check never transmits, so any attempt ends in a silent abort.
    void runTransmission(const std::string&) override { throw ESilentAbort(); }
    void showDuplicateNames() override {}
};

} // namespace

int runCheck(const std::vector<std::string>& words) {
    const Arguments args = parseArguments(words, modelValueOptions, modelFlagOptions);
    if (args.positional.size() != 1) throw UsageError("Polecenie check wymaga jednego pliku.");
    const std::string& file = args.positional[0];
    DocumentSession s(args);
    // The result is a bit set of sections: bit 0 is groups, bit 1 codes and bit 2 deposits,
    // matching the table indexes and the checks array below.
    const int offered = s.doc.ScanSections(file);
    warnAboutSkippedDeposits(s.doc.presentSections(file), offered);
    if (offered == 0) {
        printError(noSectionsMessage(file));
        return ExitFailure;
    }
    s.doc.LoadDocument(file, offered, true);

    // The order of the array, groups, codes and deposits, must match the table index used at the
    // loop.
    const RecordCheck checks[] = {[&](bool r) { return s.dm.CheckGroupRecord(r); },
                                  [&](bool r) { return s.dm.CheckCodeRecord(r); },
                                  [&](bool r) { return s.dm.CheckDepositRecord(r); }};
    for (int index = 0; index < 3; ++index) {
        // A section the model does not offer is skipped.
        if (!(offered & (1 << index))) continue;
        Table& table = *s.dm.TableByIndex(index);
        try {
            // The first failing record stops the whole check with ExitFailure.
            s.dm.CheckAll(table, nullptr, checks[index]);
        } catch (const EZelnyError& e) {
            printError(e.what());
            // The record is reported as the table's current row, counted from one.
            printError(formatText("Miejsce błędu: sekcja %s, %d. rekord.",
                                  {sectionNames[index], table.currentRow() + 1}));
            return ExitFailure;
        }
    }
    if (s.profile.UniqueNames) {
        QuietDialogs dialogs;
        try {
            // The names are checked only when the model profile requires them to be unique. When a
            // clash raises, the clashing names are printed from MDPowtNazwy.
            s.dm.CheckNamesUnique(dialogs, ScopeGroups | ScopeCodes);
        } catch (const EZelnyError& e) {
            printError(e.what());
            printDuplicateNames(s.dm.MDPowtNazwy);
            return ExitFailure;
        }
    }
    // Record counts are printed only after every check has passed.
    for (int index = 0; index < 3; ++index)
        if (offered & (1 << index))
            std::cout << recordCountLine(index, s.dm.TableByIndex(index)->recordCount()) << '\n';
    return ExitOk;
}

} // namespace zelny::cli
