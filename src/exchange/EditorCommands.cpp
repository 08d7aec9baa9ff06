/*
 * Carries out the editors' record adding and menu commands over the TDM tables and
 * RegisterOperations: each command first posts any pending edit, then asks through Dialogs or the
 * window's callbacks, and only then calls the register operation. A new record takes its number
 * from the current record plus one, within a fixed limit per table, and copies some of its fields.
 * Sending changes works from the plan RegisterOperations makes against what is known of the
 * register's table, can delete register codes the document lacks, and may be followed by a
 * read-back check the person chose.
 */
#include "exchange/EditorCommands.h"

#include <algorithm>

namespace zelny {

namespace {

// Places a new record after the current one: appended after the last
// record, else inserted before the next one unless that one already has the
// number (the cursor then stays there and nothing is added).
bool placeNewRecord(Table& table, int number) {
    // Callers use this only on a non-empty table, so the current row is a real record.
    if (table.currentRow() == table.recordCount() - 1) {
        table.append();
        return true;
    }
    // The cursor moves to the following record first, so a refusal leaves it there and insert
    // places the new record before it; from current 5 with next 6, number 6 is refused.
    table.next();
    if (table.integerAt(table.currentRow(), "Numer") == number) return false;
    table.insert();
    return true;
}

} // namespace

bool ConfirmDeleteInRegister(Dialogs& dialogs, int count) {
    return dialogs.askDestructive(formatText("Czy na pewno skasować w kasie %d zaznaczonych kodów?", {count}),
                                  Severity::Confirmation, Dialogs::Choices::YesNo) == Dialogs::Answer::Yes;
}

namespace {

// {3, 7, 9} gives "3, 7, 9"; an empty list gives an empty text.
std::string numbersText(const std::vector<int>& numbers) {
    std::string text;
    for (const int n : numbers)
        text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}

} // namespace

bool SendChangesCommand(Dialogs& dialogs, RegisterOperations& operations, int index, Table& editor,
                        const AskSend& ask, bool deleteMissing, const std::function<void()>& sendAll) {
    // Posting first makes the plan see the editor's latest values.
    StorePendingEdit(editor);
    const ChangePlan plan = operations.PlanChanges(index);
    // With the register's table unknown only a full send is offered, and it runs only after both
    // the question and the send dialog say yes.
    if (!plan.known) {
        const auto answer = dialogs.ask(
            "Program nie wie, co zawiera kasa: nie odczytano z niej tej tabeli ani nie wysłano jej w całości "
            "z tego komputera.\r\nCzy wysłać całą tabelę?\r\n(Aby wysyłać tylko zmiany, najpierw odczytaj "
            "tabelę z kasy.)",
            Severity::Confirmation);
        if (answer != Dialogs::Answer::Yes || !ask()) return false;
        sendAll();
        return true;
    }
    const std::string known = describeMirror(*plan.known, utcNowText());
    const bool deleting = deleteMissing && !plan.missing.empty();
    // Nothing to send or delete: the person is told and false is returned, so no read-back check
    // follows.
    if (plan.changed.empty() && !deleting) {
        std::string message = "Kasa ma już wszystkie dane dokumentu (" + known + "); nic nie wysłano.";
        if (!plan.missing.empty())
            message +=
                "\r\nW kasie są też rekordy, których nie ma w dokumencie: " + numbersText(plan.missing) + ".";
        dialogs.tell(message, Severity::Information);
        return false;
    }
    // The delete question comes before the send dialog; declining it cancels the whole send, not
    // only the deletion.
    if (deleting &&
        dialogs.askDestructive(formatText("W kasie są kody, których nie ma w dokumencie: %s.\r\n"
                                          "Czy na pewno skasować w kasie %d kodów?",
                                          {numbersText(plan.missing), static_cast<int>(plan.missing.size())}),
                               Severity::Confirmation, Dialogs::Choices::YesNo) != Dialogs::Answer::Yes)
        return false;
    if (!ask()) return false;
    operations.SendChanges(index, plan, deleting);
    std::string message = formatText("Wysłano do kasy zmienione rekordy: %d (porównanie: %s).",
                                      {static_cast<int>(plan.changed.size()), known});
    // The report names the deleted codes, or else lists the register records left that the
    // document lacks.
    if (deleting)
        message += formatText("\r\nSkasowano w kasie kody: %s.", {numbersText(plan.missing)});
    else if (!plan.missing.empty())
        message += "\r\nW kasie zostały rekordy, których nie ma w dokumencie: " + numbersText(plan.missing) + ".";
    dialogs.tell(message, Severity::Information);
    return true;
}

void VerifySentTable(Dialogs& dialogs, RegisterOperations& operations, int index) {
    const auto differences = operations.VerifyTable(index);
    // An empty list means the read-back matched; otherwise each difference goes on its own line of
    // a warning.
    if (differences.empty()) {
        dialogs.tell("Sprawdzono: kasa zawiera dokładnie dane dokumentu.", Severity::Information);
        return;
    }
    std::string message =
        formatText("Kasa różni się od dokumentu (%d):", {static_cast<int>(differences.size())});
    for (const auto& d : differences)
        message += "\r\n" + d;
    dialogs.tell(message, Severity::Warning);
}

std::string MirrorStatusLine(RegisterOperations& operations, int index) {
    // Without a mirror the status line is empty.
    if (!operations.mirror) return {};
    const auto known = operations.mirror->load(index);
    if (!known) return "Stan kasy nieznany: odczytaj tabelę z kasy przed wysłaniem zmian.";
    std::string text = describeMirror(*known, utcNowText());
    // The line begins with 'S' in place of the first character of describeMirror's text.
    text[0] = 'S';
    return text;
}

void StorePendingEdit(Table& table) {
    if (table.state() != TableState::Browse) table.post();
}

bool AddGroup(TDM& dm, const ModelProfile& profile) {
    Table& t = dm.MDGrupy;
    StorePendingEdit(t);
    // Defaults for a first group: number 1, VAT "A", sale kind "0", limit 8; otherwise these come
    // from the current record.
    int number = 1;
    std::string vat = "A", saleKind = "0";
    std::int64_t limit = 8;
    // An empty table gets its first record inserted directly, without placeNewRecord.
    if (t.isEmpty()) {
        t.insert();
    } else {
        number = static_cast<int>(t.asInteger("Numer")) + 1;
        // From current group 30 the number 31 is over the limit, so nothing is added.
        if (number > 30) return false;
        vat = t.text("VAT");
        saleKind = t.text("RodzajSprz");
        limit = t.asInteger("Limit");
        if (!placeNewRecord(t, number)) return false;
    }
    // In deposit groups mode groups 9 and 10 get "+" and "-"; any other group that would copy "+"
    // or "-" gets "Z" instead.
    if (profile.DepositGroupsMode && number == 9)
        vat = "+";
    else if (profile.DepositGroupsMode && number == 10)
        vat = "-";
    else if (vat == "+" || vat == "-")
        vat = "Z";
    t.setInteger("Numer", number);
    // The name starts null; the price and the counter fields start at 0.
    t.setNull("Nazwa");
    t.setString("VAT", vat);
    t.setString("RodzajSprz", saleKind);
    t.setInteger("Limit", limit);
    for (const char* f : {"Cena", "LDW", "LDI", "LOW", "LOI"})
        t.setInteger(f, 0);
    return true;
}

bool AddCode(TDM& dm, const ModelProfile& profile) {
    Table& t = dm.MDKody;
    StorePendingEdit(t);
    int number = 1;
    std::int64_t group = 1;
    std::string priceKind = "1"; // "Wprowadz."
    if (t.isEmpty()) {
        t.insert();
    } else {
        number = static_cast<int>(t.asInteger("Numer")) + 1;
        // The code limit comes from the model profile rather than a fixed number.
        if (number > profile.MaxCodes) return false;
        group = t.asInteger("Grupa");
        priceKind = t.text("RodzajCeny");
        if (!placeNewRecord(t, number)) return false;
    }
    t.setInteger("Numer", number);
    t.setNull("Nazwa");
    t.setInteger("Grupa", group);
    t.setString("RodzajCeny", priceKind);
    for (const char* f : {"Cena", "LDW", "LDI"})
        t.setInteger(f, 0);
    return true;
}

bool AddDeposit(TDM& dm) {
    Table& t = dm.MDKaucje;
    StorePendingEdit(t);
    int number = 1;
    if (t.isEmpty()) {
        t.insert();
    } else {
        number = static_cast<int>(t.asInteger("Numer")) + 1;
        // Deposits are numbered up to 50.
        if (number > 50) return false;
        if (!placeNewRecord(t, number)) return false;
    }
    t.setInteger("Numer", number);
    for (const char* f : {"Cena", "LDWw", "LDIw", "LDWz", "LDIz"})
        t.setInteger(f, 0);
    return true;
}

// --- groups ---

void GroupCommands::Read(const AskReadChoice& ask) {
    StorePendingEdit(dm_.MDGrupy);
    const std::optional<ReadChoice> choice = ask();
    if (!choice) return;
    operations.ReadGroups(*choice);
    // The totals message is shown only when counters were read too.
    if (choice->withCounters) dialogs_.tell(operations.TotalsMessage(numbers_), Severity::Information);
}

void GroupCommands::Send(const AskSend& ask) {
    StorePendingEdit(dm_.MDGrupy);
    if (!ask()) return;
    operations.SendGroups();
    // A read-back check may follow the full send, as chosen in the send dialog.
    verifyIfChosen();
}

void GroupCommands::sendAll() {
    operations.SendGroups();
}

void GroupCommands::Check() {
    StorePendingEdit(dm_.MDGrupy);
    // Each record is checked with the group rule, then names are checked for uniqueness across
    // groups and codes; the closing message is told once both checks return.
    dm_.CheckAll(dm_.MDGrupy, nullptr, [this](bool raise) { return dm_.CheckGroupRecord(raise); });
    dm_.CheckNamesUnique(dialogs_, ScopeGroups | ScopeCodes);
    dialogs_.tell("Grupy poprawne.", Severity::Information);
}

// --- codes ---

void CodeCommands::Read(const AskReadChoice& ask) {
    StorePendingEdit(dm_.MDKody);
    const std::optional<ReadChoice> choice = ask();
    if (!choice) return;
    operations.ReadCodes(*choice);
    if (choice->withCounters) dialogs_.tell(operations.TotalsMessage(numbers_), Severity::Information);
}

void CodeCommands::Send(const AskSend& ask) {
    StorePendingEdit(dm_.MDKody);
    if (!ask()) return;
    operations.SendCodes();
    verifyIfChosen();
}

void CodeCommands::sendAll() {
    operations.SendCodes();
}

void CodeCommands::SendSelected(const std::vector<Bookmark>& selection, const AskSend& ask) {
    StorePendingEdit(dm_.MDKody);
    // Without a selection the operation tells so; no send dialog comes up.
    if (selection.empty()) {
        operations.SendSelectedCodes(selection);
        return;
    }
    if (!ask()) return;
    operations.SendSelectedCodes(selection);
    verifyIfChosen();
}

void CodeCommands::DeleteSelected(const std::vector<Bookmark>& selection) {
    StorePendingEdit(dm_.MDKody);
    // Only bookmarks still valid in the codes table are counted; with none, nothing is asked and
    // the operation is not called.
    const auto count = std::count_if(selection.begin(), selection.end(),
                                     [this](Bookmark b) { return dm_.MDKody.bookmarkValid(b); });
    if (count == 0 || !ConfirmDeleteInRegister(dialogs_, static_cast<int>(count))) return;
    operations.DeleteSelectedCodes(selection);
}

void CodeCommands::Check() {
    StorePendingEdit(dm_.MDKody);
    dm_.CheckAll(dm_.MDKody, nullptr, [this](bool raise) { return dm_.CheckCodeRecord(raise); });
    dm_.CheckNamesUnique(dialogs_, ScopeGroups | ScopeCodes);
    dialogs_.tell("Kody poprawne.", Severity::Information);
}

// --- deposits ---

void DepositCommands::Read(const AskReadChoice& ask) {
    StorePendingEdit(dm_.MDKaucje);
    const std::optional<ReadChoice> choice = ask();
    if (!choice) return;
    operations.ReadDeposits(*choice);
    if (choice->withCounters) dialogs_.tell(operations.TotalsMessage(numbers_), Severity::Information);
}

void DepositCommands::Send(const AskSend& ask) {
    StorePendingEdit(dm_.MDKaucje);
    if (!ask()) return;
    operations.SendDeposits();
    verifyIfChosen();
}

void DepositCommands::sendAll() {
    operations.SendDeposits();
}

void DepositCommands::Check() {
    StorePendingEdit(dm_.MDKaucje);
    dm_.CheckAll(dm_.MDKaucje, nullptr, [this](bool raise) { return dm_.CheckDepositRecord(raise); });
    // Deposits are checked record by record only, with no name uniqueness check.
    dialogs_.tell("Kaucje poprawne.", Severity::Information);
}

} // namespace zelny
