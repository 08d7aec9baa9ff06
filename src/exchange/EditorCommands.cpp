#include "exchange/EditorCommands.h"

#include <algorithm>

namespace zelny {

namespace {

// Places a new record after the current one: appended after the last
// record, else inserted before the next one unless that one already has the
// number (the cursor then stays there and nothing is added).
bool placeNewRecord(Table& table, int number) {
    if (table.currentRow() == table.recordCount() - 1) {
        table.append();
        return true;
    }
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

void StorePendingEdit(Table& table) {
    if (table.state() != TableState::Browse) table.post();
}

bool AddGroup(TDM& dm, const ModelProfile& profile) {
    Table& t = dm.MDGrupy;
    StorePendingEdit(t);
    int number = 1;
    std::string vat = "A", saleKind = "0";
    std::int64_t limit = 8;
    if (t.isEmpty()) {
        t.insert();
    } else {
        number = static_cast<int>(t.asInteger("Numer")) + 1;
        if (number > 30) return false;
        vat = t.text("VAT");
        saleKind = t.text("RodzajSprz");
        limit = t.asInteger("Limit");
        if (!placeNewRecord(t, number)) return false;
    }
    if (profile.DepositGroupsMode && number == 9)
        vat = "+";
    else if (profile.DepositGroupsMode && number == 10)
        vat = "-";
    else if (vat == "+" || vat == "-")
        vat = "Z";
    t.setInteger("Numer", number);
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
    if (choice->withCounters) dialogs_.tell(operations.TotalsMessage(numbers_), Severity::Information);
}

void GroupCommands::Send(const AskSend& ask) {
    StorePendingEdit(dm_.MDGrupy);
    if (!ask()) return;
    operations.SendGroups();
}

void GroupCommands::Check() {
    StorePendingEdit(dm_.MDGrupy);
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
}

void CodeCommands::DeleteSelected(const std::vector<Bookmark>& selection) {
    StorePendingEdit(dm_.MDKody);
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
}

void DepositCommands::Check() {
    StorePendingEdit(dm_.MDKaucje);
    dm_.CheckAll(dm_.MDKaucje, nullptr, [this](bool raise) { return dm_.CheckDepositRecord(raise); });
    dialogs_.tell("Kaucje poprawne.", Severity::Information);
}

} // namespace zelny
