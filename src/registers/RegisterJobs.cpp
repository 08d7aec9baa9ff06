/*
 * Builds the jobs that run against each register: sending one table from a document file, reading
 * one table into a file named from a pattern, and deleting codes by number. When run for a
 * register, each job sets up that register's model tables and document file, then the table's
 * operations object. The register's mirror is attached to that object before the exchange, and so
 * is its sales history for reads with archive on. A job returns a short summary of what it did.
 * Helpers build a file name from a pattern, word a record count and stage a table in a temporary
 * document for the editor.
 */
#include "registers/RegisterJobs.h"

#include "common/Errors.h"
#include "common/TimeParts.h"
#include "data/TDM.h"
#include "docfile/Document.h"
#include "docfile/FileIo.h"
#include "exchange/EditorCommands.h"
#include "exchange/RegisterOperations.h"
#include "history/HistoryArchive.h"
#include "history/RegisterMirror.h"

#include <algorithm>
#include <cstdio>

namespace zelny {

namespace {

// Indexed by table index; the same index gives the section's bit, 1 << index, in a document file.
const char* const kSectionNames[] = {"Grupy", "Kody", "Kaucje"};

// The tables of one register's model and the document file over them.
struct RegisterTables {
    // Declared in this order so that profile exists before dm is built from it, and dm before doc;
    // reordering these fields would construct members from unbuilt ones.
    ModelProfile profile;
    TDM dm;
    DocumentFile doc;

    RegisterTables(const RegisterEntry& entry, const NumberFormat& numbers)
        : profile(entry.modelConfig()), dm(profile), doc(dm, numbers) {
        // dm takes the number format that doc ended up with, so the tables and the file agree on
        // it.
        dm.setNumberFormat(doc.numberFormat());
    }

    void requireTable(int index) const {
        // Only the deposit table depends on the model; groups and codes are always accepted.
        if (index == 2 && !profile.DepositTable) throw EZelnyError("Model tej kasy nie ma tabeli kaucji.");
    }
};

// What one register is known to hold, and its readings, under its own name.
struct RegisterRecords {
    // Rebuilt on each call from the entry and profile captured by reference, so a RegisterRecords
    // must not outlive either of them.
    std::function<RegisterIdentity()> identity;
    RegisterMirror mirror;
    HistoryArchive history;

    // identity is declared first, so it is built before mirror and history copy it. Both use the
    // default history file, so their data sits under one register key.
    RegisterRecords(const RegisterEntry& entry, const ModelProfile& profile)
        : identity([&entry, &profile] { return registerIdentityOf(entry.name, entry.port, profile.config()); }),
          mirror(defaultHistoryPath(), identity), history(defaultHistoryPath(), identity) {}

    // The operations keep the mirror true; a read with counters goes to the
    // sales history when archive is set.
    void attach(RegisterOperations& operations, bool archive) {
        operations.mirror = &mirror;
        operations.readingSink = archive ? &history : nullptr;
    }
};

} // namespace

std::string recordsOfTable(int tableIndex, int count) {
    static const char* const forms[3][3] = {
        {"grupę", "grupy", "grup"}, {"kod", "kody", "kodów"}, {"kaucję", "kaucje", "kaucji"}};
    // tableIndex must be 0 to 2, and pluralForm must return 0 to 2 to pick the word form for
    // count.
    return std::to_string(count) + " " + forms[tableIndex][pluralForm(count)];
}

// Replaces each {kasa} with the register name, with '/' turned into '_', and each {data} with the
// day as year-month-day; other text is copied as it is. For example, pattern "{kasa}.ztx" for
// register "A/B" gives "A_B.ztx".
std::string outputFileName(const std::string& pattern, const std::string& registerName, const std::tm& date) {
    std::string name = registerName;
    std::replace(name.begin(), name.end(), '/', '_');
    char day[40];
    std::snprintf(day, sizeof day, "%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 6, "{kasa}") == 0) {
            out += name;
            i += 6;
        } else if (pattern.compare(i, 6, "{data}") == 0) {
            out += day;
            i += 6;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::tm today() {
    return localTimeOf(std::time(nullptr));
}

RegisterWork sendTableWork(std::string documentPath, int tableIndex, NumberFormat numbers) {
    return [=](const RegisterEntry& entry, Dialogs& dialogs, const ExchangeFileNames& files) {
        RegisterTables t(entry, numbers);
        t.requireTable(tableIndex);
        // The table's section bit: the document must contain that section, and only that section
        // is loaded.
        const int bit = 1 << tableIndex;
        if (!(t.doc.presentSections(documentPath) & bit))
            throw EZelnyError(
                formatText("Plik \"%s\" nie zawiera sekcji %s.", {documentPath, kSectionNames[tableIndex]}));
        t.doc.LoadDocument(documentPath, bit, true);
        // Counted from the document before sending, for the summary.
        const int count = t.dm.TableByIndex(tableIndex)->recordCount();
        RegisterRecords records(entry, t.profile);
        if (tableIndex == 0) {
            GroupOperations o(t.dm, t.profile, dialogs, files);
            records.attach(o, false);
            o.SendGroups();
        } else if (tableIndex == 1) {
            CodeOperations o(t.dm, t.profile, dialogs, files);
            records.attach(o, false);
            o.SendCodes();
        } else {
            DepositOperations o(t.dm, t.profile, dialogs, files);
            records.attach(o, false);
            o.SendDeposits();
        }
        return "wysłano " + recordsOfTable(tableIndex, count);
    };
}

RegisterWork readTableWork(int tableIndex, bool withCounters, bool archive, std::string outputPattern,
                           NumberFormat numbers) {
    // Taken once when the job is built, so every register in one run gets the same day in its file
    // name.
    const std::tm date = today();
    return [=](const RegisterEntry& entry, Dialogs& dialogs, const ExchangeFileNames& files) {
        RegisterTables t(entry, numbers);
        t.requireTable(tableIndex);
        const std::string output = outputFileName(outputPattern, entry.name, date);
        checkSaveTarget(output); // before the register is asked anything
        const ReadChoice choice{withCounters, true};
        RegisterRecords records(entry, t.profile);
        if (tableIndex == 0) {
            GroupOperations o(t.dm, t.profile, dialogs, files);
            records.attach(o, archive);
            o.ReadGroups(choice);
        } else if (tableIndex == 1) {
            CodeOperations o(t.dm, t.profile, dialogs, files);
            records.attach(o, archive);
            o.ReadCodes(choice);
        } else {
            DepositOperations o(t.dm, t.profile, dialogs, files);
            records.attach(o, archive);
            o.ReadDeposits(choice);
        }
        // Only the section of the table just read is written.
        t.doc.SaveDocument(output, 1 << tableIndex);
        return formatText("odczytano %s do pliku \"%s\"",
                          {recordsOfTable(tableIndex, t.dm.TableByIndex(tableIndex)->recordCount()), output});
    };
}

// Appends one record per number, with the table's required group filled in, then selects every row
// of the table. When the table started empty, as in deleteCodesWork, the selection holds just the
// appended records.
std::vector<Bookmark> appendDeletionRecords(Table& codes, const std::vector<int>& numbers) {
    for (const int n : numbers) {
        PendingAppend record(codes);
        codes.setInteger("Numer", n);
        codes.setInteger("Grupa", 1); // required by the table, not carried by a deletion record
        record.post();
    }
    std::vector<Bookmark> selection;
    for (int row = 0; row < codes.recordCount(); ++row)
        selection.push_back(codes.bookmarkAt(row));
    return selection;
}

// Writes the table's section to a fixed file under the temporary prefix for the editor to open;
// the destructor removes it again.
EditorTableDocument::EditorTableDocument(TDM& dm, int tableIndex, const NumberFormat& numbers)
    : path_(systemExchangeFileNames().tempPrefix + "kasy.ztx") {
    DocumentFile(dm, numbers).SaveDocument(path_, 1 << tableIndex);
}

EditorTableDocument::~EditorTableDocument() {
    std::remove(path_.c_str());
}

RegisterWork deleteCodesWork(std::vector<int> numbers) {
    return [=](const RegisterEntry& entry, Dialogs& dialogs, const ExchangeFileNames& files) {
        RegisterTables t(entry, NumberFormat::withDecimal(','));
        const std::vector<Bookmark> selection = appendDeletionRecords(t.dm.MDKody, numbers);
        RegisterRecords records(entry, t.profile);
        CodeOperations o(t.dm, t.profile, dialogs, files);
        records.attach(o, false);
        o.DeleteSelectedCodes(selection);
        return "skasowano " + recordsOfTable(1, static_cast<int>(selection.size()));
    };
}

} // namespace zelny
