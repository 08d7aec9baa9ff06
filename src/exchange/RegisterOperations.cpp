/*
 * Carries out the read, full send, selected send, deletion, differential send and verification for
 * the three register tables, each around one exchange file and one transmission. steps() bundles
 * each table's file, command tails, editor and register tables, check, formatter and parser.
 * readStep and sendStep do the shared work. A read parses into the register table, copies it into
 * the editor, then tells the mirror and the reading sink. A send checks the data, writes the file,
 * captures the lines sent, transmits and then updates the mirror, whose lines PlanChanges and
 * VerifyTable compare the editor against.
 */
#include "exchange/RegisterOperations.h"

#include "common/Errors.h"

#include <set>

namespace zelny {

namespace {

// Line lengths from which a read line carries the counters (groups I and J,
// codes I, deposits I and J).
constexpr std::size_t kGroupLineWithCounters = 86;
constexpr std::size_t kCodeLineWithCounters = 61;
constexpr std::size_t kDepositLineWithCounters = 60;

// Sums the field's units straight into the running total; readStep zeroes the totals before
// parsing starts.
void add(Currency& total, const Table& table, const char* field) {
    total.units += table.asCurrency(field).units;
}

double amount(const Currency& c) {
    return c.toDouble();
}

// Deletes the exchange file when the step ends, however it ends.
class ExchangeFileCleanup {
public:
    // Holds a reference, so the path string must outlive the object; the paths given here refer to
    // files_. Copying is deleted so the file is removed once.
    explicit ExchangeFileCleanup(const std::string& path) : path_(path) {}
    ~ExchangeFileCleanup() { DeleteExchangeFiles({path_}); }
    ExchangeFileCleanup(const ExchangeFileCleanup&) = delete;
    ExchangeFileCleanup& operator=(const ExchangeFileCleanup&) = delete;

private:
    const std::string& path_;
};

// Every record, or the selected ones still present, as the register is sent it.
MirrorRecords mirrorRecordsOf(Table& table, const std::vector<Bookmark>* selection,
                              const RecordFormatter& formatter) {
    MirrorRecords records;
    CursorKeeper keeper(table);
    // Keyed by Numer, so a later record with the same number replaces the earlier one. Bookmarks
    // whose record is gone are skipped, as WriteExchangeFile skips them.
    const auto take = [&] { records[static_cast<int>(table.asInteger("Numer"))] = formatter(table); };
    if (!selection) {
        for (table.first(); !table.eof(); table.next())
            take();
    } else {
        for (const Bookmark b : *selection)
            if (table.gotoBookmark(b)) take();
    }
    return records;
}

const char* recordWord(int index) {
    return index == 0 ? "Grupa" : index == 1 ? "Kod" : "Kaucja";
}

// The fields the register stores, by table.
std::vector<const char*> storedFields(int index) {
    // VerifyTable compares only these fields, and only when the formatted lines differ.
    if (index == 0) return {"Nazwa", "VAT", "Cena", "RodzajSprz", "Limit"};
    if (index == 1) return {"Nazwa", "Grupa", "Cena", "RodzajCeny"};
    return {"Cena"};
}

} // namespace

std::string ExchangeFileSwitch(const std::string& path) {
    // The quotes have no escape here, so a path containing one is refused with an EZelnyError
    // before anything is written. Example: /tmp/a.txt becomes /F"/tmp/a.txt".
    if (path.find('"') != std::string::npos)
        throw EZelnyError(
            formatText("Ścieżka pliku wymiany \"%s\" zawiera znak \", którego nie można przekazać "
                       "modułowi komunikacyjnemu. Wybierz inny katalog tymczasowy (TMPDIR).",
                       {path}));
    return "/F\"" + path + "\"";
}

void CopyRegisterTable(TDM& dm, Table& source, Table& target, bool emptyFirst) {
    LoadingScope loading(dm);
    ControlsDisabled quietSource(source), quietTarget(target);
    if (emptyFirst) target.clear();
    CursorKeeper keeper(target);
    // Field pairs are matched by name once, not for every record. Target fields that source lacks
    // are never set.
    std::vector<std::pair<int, int>> pairs; // target field, source field
    for (int f = 0; f < static_cast<int>(target.fields().size()); ++f)
        if (const int s = source.fieldIndex(target.fields()[f].name); s >= 0) pairs.emplace_back(f, s);
    // With emptyFirst false, the register's rows are appended after the editor's own rows.
    for (source.first(); !source.eof(); source.next()) {
        PendingAppend record(target);
        for (const auto& [t, s] : pairs)
            target.setValue(t, source.value(s));
        record.post();
    }
}

void RegisterOperations::readStep(int index, const std::string& path, std::string_view tail, Table& registerTable,
                                  Table& editor, const RecordParser& parser, const ReadChoice& choice,
                                  const std::function<void()>& zeroTotals) {
    // Declared first, so the exchange file is deleted on every exit, including a failed
    // transmission or parse.
    ExchangeFileCleanup cleanup(path);
    dialogs_.runTransmission(ExchangeFileSwitch(path) + std::string(tail));
    // Totals are zeroed only after the transmission returns, so a failed transmission leaves the
    // previous totals. The parser then adds to them line by line.
    zeroTotals();
    // If parsing throws, the register table keeps the lines stored so far, while the editor,
    // Modified, the mirror and the sink are left untouched.
    dialogs_.runWithWait("Przetwarzam dane z kasy...", [&] {
        registerTable.clear();
        ReadExchangeFile(path, dm_, registerTable, parser);
        dm_.Modified = true;
        CopyRegisterTable(dm_, registerTable, editor, choice.emptyEditor);
    });
    // The mirror and the sink are both tried, and their failures are only collected, since the
    // data is already in the editor. One warning then reports them, merged into one text when the
    // two are equal.
    const std::string stateFailure = rememberRead(index, registerTable);
    std::string historyFailure;
    if (choice.withCounters && readingSink) {
        try {
            readingSink->countersRead(index, registerTable);
        } catch (const EZelnyError& e) {
            historyFailure = e.what();
        }
    }
    // Both usually fail for one cause (the database cannot be written): one warning then.
    if (!stateFailure.empty() && !historyFailure.empty())
        dialogs_.tell(formatText("Odczyt z kasy się udał, ale nie zapisano stanu kasy ani historii sprzedaży:\r\n%s",
                                 {stateFailure == historyFailure ? stateFailure
                                                                 : stateFailure + "\r\n" + historyFailure}),
                      Severity::Warning);
    else if (!stateFailure.empty())
        tellStateNotKept(stateFailure);
    else if (!historyFailure.empty())
        dialogs_.tell(formatText("Odczyt z kasy się udał, ale nie został zapisany w historii sprzedaży:\r\n%s",
                                 {historyFailure}),
                      Severity::Warning);
}

std::string RegisterOperations::rememberRead(int index, Table& registerTable) {
    if (!mirror) return {};
    try {
        // Formatted with the same formatter a send uses, so later comparisons with the editor are
        // line against line.
        mirror->replace(index, mirrorRecordsOf(registerTable, nullptr, steps(index).formatter), MirrorSource::Read);
    } catch (const EZelnyError& e) {
        return e.what();
    }
    return {};
}

void RegisterOperations::tellStateNotKept(const std::string& reason) {
    dialogs_.tell(formatText("Odczyt z kasy się udał, ale nie zapisano stanu kasy:\r\n%s", {reason}),
                  Severity::Warning);
}

void RegisterOperations::sendStep(int index, SendKind kind, const std::string& waitMessage,
                                  const std::string& path, std::string_view tail, Table& table,
                                  const std::vector<Bookmark>* selection, const RecordCheck& check,
                                  int duplicateScope, const RecordFormatter& formatter) {
    ExchangeFileCleanup cleanup(path);
    const std::string parameters = ExchangeFileSwitch(path) + std::string(tail);
    dialogs_.runWithWait(waitMessage, [&] {
        // The checks, the name uniqueness test (only when duplicateScope is not 0) and the writing
        // all run behind the wait window. Any failure there throws before the transmission.
        dm_.CheckAll(table, selection, check);
        if (duplicateScope) dm_.CheckNamesUnique(dialogs_, duplicateScope);
        WriteExchangeFile(path, table, selection, formatter);
    });
    // The records as sent, taken before the transmission: the person cannot
    // edit meanwhile, but the mirror must say what the register was told.
    const MirrorRecords sent = mirror ? mirrorRecordsOf(table, selection, formatter) : MirrorRecords{};
    dialogs_.runTransmission(parameters);
    // A failed transmission throws before this point, so the mirror changes only after a
    // successful one.
    if (!mirror) return;
    try {
        // Example, a full send of codes 1 and 2: with no known state the mirror is replaced by
        // exactly those two; with a known state update gets them and an empty deletion list.
        if (kind == SendKind::Full && !mirror->load(index)) {
            mirror->replace(index, sent, MirrorSource::Send);
        } else if (kind == SendKind::Full) {
            // A send deletes nothing: records the register held that the
            // document lacks are still there.
            mirror->update(index, sent, {});
        } else if (kind == SendKind::Selected) {
            mirror->update(index, sent, {});
        } else {
            // The lines of a delete send carry only numbers, so the keys of sent are the numbers
            // passed for deletion.
            std::vector<int> deleted;
            for (const auto& record : sent)
                deleted.push_back(record.first);
            mirror->update(index, {}, deleted);
        }
    } catch (const EZelnyError& e) {
        // An old mirror would make a later differential send skip what it must send.
        dialogs_.tell(formatText("Wysłanie do kasy się udało, ale nie zapisano stanu kasy:\r\n%s\r\n"
                                 "Przed wysłaniem zmian odczytaj tabelę z kasy.",
                                 {e.what()}),
                      Severity::Warning);
    }
}

RegisterOperations::TableSteps RegisterOperations::steps(int index) {
    // Each path refers to a member of files_, so a TableSteps must not outlive this object. Groups
    // and codes get a name uniqueness scope; deposits pass 0.
    if (index == 0)
        return {files_.groups, " /T01 /AABDE /XD", " /T01 /AABDE /XU", "Przygotowuję grupy do wysłania...",
                dm_.MDGrupy, dm_.MDGrupyWKasie, [this](bool raise) { return dm_.CheckGroupRecord(raise); },
                ScopeGroups, FormatGroupRecord,
                [this](Table& t, std::string_view line) { ParseGroupRecord(t, line, profile_); }};
    if (index == 1)
        return {files_.codes, " /T11 /AABDE /XD", " /T11 /AABDE /XU", "Przygotowuję kody do wysłania...",
                dm_.MDKody, dm_.MDKodyWKasie, [this](bool raise) { return dm_.CheckCodeRecord(raise); },
                ScopeCodes, FormatCodeRecord, ParseCodeRecord};
    // These parsers add no totals; the Read methods pass their own counting parsers to readStep.
    return {files_.deposits, " /XD /T19 /AAD", " /XU /T19 /AAD", "Przygotowuję kaucje do wysłania...",
            dm_.MDKaucje, dm_.MDKaucjeWKasie, [this](bool raise) { return dm_.CheckDepositRecord(raise); }, 0,
            FormatDepositRecord, ParseDepositRecord};
}

ChangePlan RegisterOperations::PlanChanges(int index) {
    TableSteps s = steps(index);
    ChangePlan plan;
    // The check runs first and raises on an invalid document, so no plan is made. Without a
    // mirror, or without a known state, known and both lists stay empty.
    dialogs_.runWithWait(s.waitMessage, [&] {
        dm_.CheckAll(s.editor, nullptr, s.check);
        if (s.duplicateScope) dm_.CheckNamesUnique(dialogs_, s.duplicateScope);
        if (!mirror) return;
        plan.known = mirror->load(index);
        if (!plan.known) return;
        std::set<int> inDocument;
        CursorKeeper keeper(s.editor);
        for (s.editor.first(); !s.editor.eof(); s.editor.next()) {
            const int number = static_cast<int>(s.editor.asInteger("Numer"));
            inDocument.insert(number);
            const auto held = plan.known->records.find(number);
            // Example: the mirror knows 1, 2 and 3, and the editor holds 2 with a new price plus a
            // new 4. Then changed gets the rows of 2 and 4 in table order, and missing gets 1 and
            // 3.
            if (held == plan.known->records.end() || held->second != s.formatter(s.editor))
                plan.changed.push_back(s.editor.bookmarkAt(s.editor.currentRow()));
        }
        for (const auto& record : plan.known->records)
            if (!inDocument.count(record.first)) plan.missing.push_back(record.first);
    });
    return plan;
}

void RegisterOperations::SendChanges(int index, const ChangePlan& plan, bool deleteMissing) {
    // Refused for groups and deposits even when nothing is missing.
    if (deleteMissing && index != 1)
        throw EZelnyError("Kasa nie kasuje grup ani kaucji: usunąć można tylko kody.");
    if (deleteMissing && !plan.missing.empty()) {
        // The deletion lines carry only the number; a scratch table keeps
        // the register's missing codes out of the editor.
        const auto numberField = static_cast<std::size_t>(dm_.MDKody.fieldIndex("Numer"));
        // A one-field table built from the Numer definition of MDKody: the deletion lines need
        // nothing more, and the editor's rows are left alone.
        Table doomed("MDKodyDoSkasowania", {dm_.MDKody.fields()[numberField]});
        for (const int number : plan.missing) {
            PendingAppend record(doomed);
            doomed.setInteger("Numer", number);
            record.post();
        }
        sendStep(
            1, SendKind::Delete, "Przygotowuję kody do skasowanie...", files_.codes, " /T11 /AAB /XD", doomed,
            nullptr, [](bool) { return RowColour::Normal; }, 0, FormatCodeDeleteRecord);
    }
    // For codes both sends use files_.codes; the first send's cleanup has already deleted the file
    // before the second one writes.
    if (plan.changed.empty()) return;
    TableSteps s = steps(index);
    // Duplicate scope 0: PlanChanges has already run the name check over the whole table.
    sendStep(index, SendKind::Selected, s.waitMessage, s.path, s.sendTail, s.editor, &plan.changed, s.check, 0,
             s.formatter);
}

std::vector<std::string> RegisterOperations::VerifyTable(int index) {
    TableSteps s = steps(index);
    {
        // The inner block deletes the exchange file before the comparison. Unlike readStep, it
        // copies nothing into the editor and touches no totals.
        ExchangeFileCleanup cleanup(s.path);
        dialogs_.runTransmission(ExchangeFileSwitch(s.path) + s.readTail);
        dialogs_.runWithWait("Przetwarzam dane z kasy...", [&] {
            s.registerTable.clear();
            ReadExchangeFile(s.path, dm_, s.registerTable, s.parser);
        });
    }
    // A failure to keep the read only brings a warning; the comparison still runs on what was
    // read.
    if (const std::string failure = rememberRead(index, s.registerTable); !failure.empty())
        tellStateNotKept(failure);

    std::map<int, int> held; // number -> row of the register table
    for (int row = 0; row < s.registerTable.recordCount(); ++row)
        held[static_cast<int>(s.registerTable.integerAt(row, "Numer"))] = row;
    // Keyed by the same Numer values as held, so at() below finds every number that held finds.
    const MirrorRecords registerLines = mirrorRecordsOf(s.registerTable, nullptr, s.formatter);
    std::vector<std::string> differences;
    std::set<int> inDocument;
    CursorKeeper keeper(s.editor);
    for (s.editor.first(); !s.editor.eof(); s.editor.next()) {
        const int number = static_cast<int>(s.editor.asInteger("Numer"));
        inDocument.insert(number);
        const auto found = held.find(number);
        if (found == held.end()) {
            differences.push_back(formatText("%s %d: nie ma w kasie.", {recordWord(index), number}));
            continue;
        }
        // Equal lines skip the field comparison. Otherwise each stored field's display text is
        // compared and labelled with the field's label, or its name when there is none. Lines that
        // differ with no listed field differing get a general message.
        if (registerLines.at(number) == s.formatter(s.editor)) continue;
        std::string fields;
        for (const char* field : storedFields(index)) {
            const std::string there = s.registerTable.displayTextAt(found->second, field);
            const std::string here = s.editor.displayText(field);
            if (there == here) continue;
            if (!fields.empty()) fields += "; ";
            const FieldDef& def = s.editor.fields()[static_cast<std::size_t>(s.editor.fieldIndex(field))];
            fields += formatText("%s w kasie \"%s\", w dokumencie \"%s\"",
                                 {def.label.empty() ? std::string(field) : def.label, there, here});
        }
        if (fields.empty()) fields = "dane w kasie inne niż w dokumencie";
        differences.push_back(formatText("%s %d: %s.", {recordWord(index), number, fields}));
    }
    // Numbers the register holds that the editor lacks are listed last, in ascending order, as
    // held is a std::map.
    for (const auto& [number, row] : held)
        if (!inDocument.count(number))
            differences.push_back(
                formatText("%s %d: jest w kasie, nie ma go w dokumencie.", {recordWord(index), number}));
    return differences;
}

// --- groups ---

void GroupOperations::ReadGroups(const ReadChoice& choice) {
    const auto parser = [this](Table& t, std::string_view line) {
        ParseGroupRecord(t, line, profile_);
        // Lines shorter than 86 characters carry no counters and add nothing. LDW goes to the
        // daily total and LOW to the periodic one.
        if (line.size() < kGroupLineWithCounters) return;
        const std::string vat = t.text("VAT");
        if (vat == "+" || vat == "-") return; // deposit groups are no sales
        add(dailyTotal, t, "LDW");
        add(periodicTotal, t, "LOW");
    };
    // The tail with counters is used only when the person ticked counters.
    readStep(0, files_.groups, choice.withCounters ? " /T01 /AABDEIJ /XU" : " /T01 /AABDE /XU",
             dm_.MDGrupyWKasie, dm_.MDGrupy, parser, choice,
             [this] { dailyTotal = periodicTotal = Currency{}; });
}

void GroupOperations::SendGroups() {
    const TableSteps s = steps(0);
    sendStep(0, SendKind::Full, s.waitMessage, s.path, s.sendTail, s.editor, nullptr, s.check, s.duplicateScope,
             s.formatter);
}

std::string GroupOperations::TotalsMessage(const NumberFormat& numbers) const {
    return formatText("Łączna odczytana sprzedaż wynosi: \r\ndzienna: %m\r\nokresowa: %m",
                      {amount(dailyTotal), amount(periodicTotal)}, numbers);
}

// --- codes ---

void CodeOperations::ReadCodes(const ReadChoice& choice) {
    const auto parser = [this](Table& t, std::string_view line) {
        ParseCodeRecord(t, line);
        if (line.size() < kCodeLineWithCounters) return;
        Currency* total = &salesTotal;
        // In DepositGroupsMode, codes of group 9 add to deposit issues and group 10 to deposit
        // returns. Every other code, and every code outside that mode, adds to sales.
        if (profile_.DepositGroupsMode) {
            const auto group = t.asInteger("Grupa");
            if (group == 9) total = &depositIssueTotal;
            if (group == 10) total = &depositReturnTotal;
        }
        add(*total, t, "LDW");
    };
    readStep(1, files_.codes, choice.withCounters ? " /T11 /AABDEI /XU" : " /T11 /AABDE /XU", dm_.MDKodyWKasie,
             dm_.MDKody, parser, choice,
             [this] { salesTotal = depositIssueTotal = depositReturnTotal = Currency{}; });
}

void CodeOperations::SendCodes() {
    const TableSteps s = steps(1);
    sendStep(1, SendKind::Full, s.waitMessage, s.path, s.sendTail, s.editor, nullptr, s.check, s.duplicateScope,
             s.formatter);
}

bool CodeOperations::SendSelectedCodes(const std::vector<Bookmark>& selection) {
    // An empty selection is refused with an information message and false, before anything is
    // checked or written.
    if (selection.empty()) {
        dialogs_.tell("Nie zaznaczyłeś żadnych kodów !", Severity::Information);
        return false;
    }
    const TableSteps s = steps(1);
    sendStep(1, SendKind::Selected, s.waitMessage, s.path, s.sendTail, s.editor, &selection, s.check, 0,
             s.formatter);
    return true;
}

void CodeOperations::DeleteSelectedCodes(const std::vector<Bookmark>& selection) {
    if (selection.empty()) return;
    // Only the code numbers are checked, since the deletion lines carry nothing else. The Delete
    // kind then drops the selected numbers from the mirror.
    sendStep(
        1, SendKind::Delete, "Przygotowuję kody do skasowanie...", files_.codes, " /T11 /AAB /XD", dm_.MDKody,
        &selection, [this](bool raise) { return dm_.CheckCodeNumber(raise); }, 0, FormatCodeDeleteRecord);
}

std::string CodeOperations::TotalsMessage(const NumberFormat& numbers) const {
    // The deposit lines are shown only in DepositGroupsMode, the mode in which ReadCodes fills
    // them.
    if (profile_.DepositGroupsMode)
        return formatText("Łączna odczytana sprzedaż wynosi %m\r\nWydanie kaucji: %m\r\nZwroty kaucji: %m",
                          {amount(salesTotal), amount(depositIssueTotal), amount(depositReturnTotal)},
                          numbers);
    return formatText("Łączna odczytana sprzedaż wynosi %m", {amount(salesTotal)}, numbers);
}

// --- deposits ---

void DepositOperations::ReadDeposits(const ReadChoice& choice) {
    const auto parser = [this](Table& t, std::string_view line) {
        ParseDepositRecord(t, line);
        // From 60 characters on, LDWw adds to issues and LDWz to returns.
        if (line.size() < kDepositLineWithCounters) return;
        add(issueTotal, t, "LDWw");
        add(returnTotal, t, "LDWz");
    };
    readStep(2, files_.deposits, choice.withCounters ? " /XU /T19 /AADIJ" : " /XU /T19 /AAD", dm_.MDKaucjeWKasie,
             dm_.MDKaucje, parser, choice, [this] { issueTotal = returnTotal = Currency{}; });
}

void DepositOperations::SendDeposits() {
    const TableSteps s = steps(2);
    sendStep(2, SendKind::Full, s.waitMessage, s.path, s.sendTail, s.editor, nullptr, s.check, s.duplicateScope,
             s.formatter);
}

std::string DepositOperations::TotalsMessage(const NumberFormat& numbers) const {
    return formatText("Łączna wartość\r\nwydania: %m\r\nzwrotow: %m",
                      {amount(issueTotal), amount(returnTotal)}, numbers);
}

} // namespace zelny
