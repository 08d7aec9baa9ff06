#pragma once
// The editors' read, send and delete steps without their windows: each one
// prepares or takes an exchange file and runs one transmission through the
// person interface. The exchange file is deleted on every path.
#include "data/ModelProfile.h"
#include "data/TDM.h"
#include "data/Value.h"
#include "common/Dialogs.h"
#include "common/Format.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ReadingSink.h"
#include "exchange/TableMirror.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelny {

// The two ticks of the read dialog.
struct ReadChoice {
    bool withCounters = false; // "Odczytaj z licznikami sprzedaży"
    bool emptyEditor = true;   // "Usuń dane z edytora przed transmisją"
};

// "/F" with the path in double quotes, so that "/" and ";" of a POSIX path
// stay part of it. A path holding a double quote cannot be passed: refused.
std::string ExchangeFileSwitch(const std::string& path);

// Appends every record of source to target, fields copied by name, with
// Loading raised and neither table repainted; target emptied first on
// request. Target then shows its first record if it was empty, else the
// record that was current.
void CopyRegisterTable(TDM& dm, Table& source, Table& target, bool emptyFirst);

// What a differential send will do: the document's records the register
// does not hold as they are (added or changed), in table order, and the
// numbers the register holds that the document lacks.
struct ChangePlan {
    std::optional<MirrorState> known; // nothing: the register's table is not known
    std::vector<Bookmark> changed;
    std::vector<int> missing;
};

// What the three editors share: the data module, the model, the person and
// the exchange file names of this process.
class RegisterOperations {
public:
    RegisterOperations(TDM& dm, const ModelProfile& profile, Dialogs& dialogs, ExchangeFileNames files)
        : dm_(dm), profile_(profile), dialogs_(dialogs), files_(std::move(files)) {}

    // Given every successful read with counters (the sales history); none: kept nowhere.
    ReadingSink* readingSink = nullptr;
    // Told what the register holds after every successful read and send;
    // none: nothing is kept and no differential send is possible.
    TableMirror* mirror = nullptr;

    // Checks the whole table as a full send does, then compares it with what
    // the register is known to hold. index: 0 groups, 1 codes, 2 deposits.
    ChangePlan PlanChanges(int index);
    // Deletes the missing codes first when asked (codes only: the register
    // keeps its groups and deposits), then sends the changed records as a
    // selected send. Nothing to do: no transmission.
    void SendChanges(int index, const ChangePlan& plan, bool deleteMissing);
    // Reads the table back into the register table (the editor stays as it
    // is) and lists, record by record, where the register differs from the
    // editor's table. Empty: the register holds exactly the document.
    std::vector<std::string> VerifyTable(int index);

protected:
    // What a send told the register, for the mirror.
    enum class SendKind { Full, Selected, Delete };
    // The pieces of one table's read and send.
    struct TableSteps {
        const std::string& path;
        const char* sendTail;
        const char* readTail; // without counters
        const char* waitMessage;
        Table& editor;
        Table& registerTable;
        RecordCheck check;
        int duplicateScope;
        RecordFormatter formatter;
        RecordParser parser;
    };
    TableSteps steps(int index);
    // A read's table is what the register holds now; the reason when that
    // could not be kept, empty otherwise.
    std::string rememberRead(int index, Table& registerTable);
    void tellStateNotKept(const std::string& reason);

    // Runs the transmission into path, then (behind the wait window) empties
    // registerTable, parses the file into it and copies it into editor. A
    // read with counters then goes to the reading sink.
    void readStep(int index, const std::string& path, std::string_view tail, Table& registerTable, Table& editor,
                  const RecordParser& parser, const ReadChoice& choice,
                  const std::function<void()>& zeroTotals);
    // Behind the wait window: checks, writes the file; then the transmission.
    // A successful send then goes to the mirror.
    void sendStep(int index, SendKind kind, const std::string& waitMessage, const std::string& path, std::string_view tail,
                  Table& table, const std::vector<Bookmark>* selection, const RecordCheck& check,
                  int duplicateScope, const RecordFormatter& formatter);

    TDM& dm_;
    const ModelProfile& profile_;
    Dialogs& dialogs_;
    ExchangeFileNames files_;
};

class GroupOperations : public RegisterOperations {
public:
    using RegisterOperations::RegisterOperations;

    // Register groups into MDGrupyWKasie and MDGrupy; the totals of the read.
    void ReadGroups(const ReadChoice& choice);
    // Every row of MDGrupy, checked, to the register.
    void SendGroups();
    // "Łączna odczytana sprzedaż wynosi: ..." with the two totals.
    std::string TotalsMessage(const NumberFormat& numbers) const;

    Currency dailyTotal, periodicTotal;
};

class CodeOperations : public RegisterOperations {
public:
    using RegisterOperations::RegisterOperations;

    void ReadCodes(const ReadChoice& choice);
    void SendCodes();
    // The given rows of MDKody (selection order). With no row selected the
    // person is told so and false comes back; nothing is sent.
    bool SendSelectedCodes(const std::vector<Bookmark>& selection);
    // One deletion record per selected row; the editor's rows stay. Nothing
    // happens without a selection.
    void DeleteSelectedCodes(const std::vector<Bookmark>& selection);
    // The sales total, with the deposit lines while deposits are code groups.
    std::string TotalsMessage(const NumberFormat& numbers) const;

    Currency salesTotal, depositIssueTotal, depositReturnTotal;
};

class DepositOperations : public RegisterOperations {
public:
    using RegisterOperations::RegisterOperations;

    void ReadDeposits(const ReadChoice& choice);
    void SendDeposits();
    std::string TotalsMessage(const NumberFormat& numbers) const;

    Currency issueTotal, returnTotal;
};

} // namespace zelny
