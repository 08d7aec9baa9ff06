#include "exchange/RegisterOperations.h"

#include "common/Errors.h"

namespace zelny {

namespace {

// Line lengths from which a read line carries the counters (groups I and J,
// codes I, deposits I and J).
constexpr std::size_t kGroupLineWithCounters = 86;
constexpr std::size_t kCodeLineWithCounters = 61;
constexpr std::size_t kDepositLineWithCounters = 60;

void add(Currency& total, const Table& table, const char* field) {
    total.units += table.asCurrency(field).units;
}

double amount(const Currency& c) {
    return c.toDouble();
}

// Deletes the exchange file when the step ends, however it ends.
class ExchangeFileCleanup {
public:
    explicit ExchangeFileCleanup(const std::string& path) : path_(path) {}
    ~ExchangeFileCleanup() { DeleteExchangeFiles({path_}); }
    ExchangeFileCleanup(const ExchangeFileCleanup&) = delete;
    ExchangeFileCleanup& operator=(const ExchangeFileCleanup&) = delete;

private:
    const std::string& path_;
};

} // namespace

std::string ExchangeFileSwitch(const std::string& path) {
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
    std::vector<std::pair<int, int>> pairs; // target field, source field
    for (int f = 0; f < static_cast<int>(target.fields().size()); ++f)
        if (const int s = source.fieldIndex(target.fields()[f].name); s >= 0) pairs.emplace_back(f, s);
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
    ExchangeFileCleanup cleanup(path);
    dialogs_.runTransmission(ExchangeFileSwitch(path) + std::string(tail));
    zeroTotals();
    dialogs_.runWithWait("Przetwarzam dane z kasy...", [&] {
        registerTable.clear();
        ReadExchangeFile(path, dm_, registerTable, parser);
        dm_.Modified = true;
        CopyRegisterTable(dm_, registerTable, editor, choice.emptyEditor);
    });
    if (!choice.withCounters || !readingSink) return;
    try {
        readingSink->countersRead(index, registerTable);
    } catch (const EZelnyError& e) {
        dialogs_.tell(formatText("Odczyt z kasy się udał, ale nie został zapisany w historii sprzedaży:\r\n%s",
                                 {e.what()}),
                      Severity::Warning);
    }
}

void RegisterOperations::sendStep(const std::string& waitMessage, const std::string& path,
                                  std::string_view tail, Table& table, const std::vector<Bookmark>* selection,
                                  const RecordCheck& check, int duplicateScope,
                                  const RecordFormatter& formatter) {
    ExchangeFileCleanup cleanup(path);
    const std::string parameters = ExchangeFileSwitch(path) + std::string(tail);
    dialogs_.runWithWait(waitMessage, [&] {
        dm_.CheckAll(table, selection, check);
        if (duplicateScope) dm_.CheckNamesUnique(dialogs_, duplicateScope);
        WriteExchangeFile(path, table, selection, formatter);
    });
    dialogs_.runTransmission(parameters);
}

// --- groups ---

void GroupOperations::ReadGroups(const ReadChoice& choice) {
    const auto parser = [this](Table& t, std::string_view line) {
        ParseGroupRecord(t, line, profile_);
        if (line.size() < kGroupLineWithCounters) return;
        const std::string vat = t.text("VAT");
        if (vat == "+" || vat == "-") return; // deposit groups are no sales
        add(dailyTotal, t, "LDW");
        add(periodicTotal, t, "LOW");
    };
    readStep(0, files_.groups, choice.withCounters ? " /T01 /AABDEIJ /XU" : " /T01 /AABDE /XU",
             dm_.MDGrupyWKasie, dm_.MDGrupy, parser, choice,
             [this] { dailyTotal = periodicTotal = Currency{}; });
}

void GroupOperations::SendGroups() {
    sendStep(
        "Przygotowuję grupy do wysłania...", files_.groups, " /T01 /AABDE /XD", dm_.MDGrupy, nullptr,
        [this](bool raise) { return dm_.CheckGroupRecord(raise); }, ScopeGroups, FormatGroupRecord);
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
    sendStep(
        "Przygotowuję kody do wysłania...", files_.codes, " /T11 /AABDE /XD", dm_.MDKody, nullptr,
        [this](bool raise) { return dm_.CheckCodeRecord(raise); }, ScopeCodes, FormatCodeRecord);
}

bool CodeOperations::SendSelectedCodes(const std::vector<Bookmark>& selection) {
    if (selection.empty()) {
        dialogs_.tell("Nie zaznaczyłeś żadnych kodów !", Severity::Information);
        return false;
    }
    sendStep(
        "Przygotowuję kody do wysłania...", files_.codes, " /T11 /AABDE /XD", dm_.MDKody, &selection,
        [this](bool raise) { return dm_.CheckCodeRecord(raise); }, 0, FormatCodeRecord);
    return true;
}

void CodeOperations::DeleteSelectedCodes(const std::vector<Bookmark>& selection) {
    if (selection.empty()) return;
    sendStep(
        "Przygotowuję kody do skasowanie...", files_.codes, " /T11 /AAB /XD", dm_.MDKody, &selection,
        [this](bool raise) { return dm_.CheckCodeNumber(raise); }, 0, FormatCodeDeleteRecord);
}

std::string CodeOperations::TotalsMessage(const NumberFormat& numbers) const {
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
        if (line.size() < kDepositLineWithCounters) return;
        add(issueTotal, t, "LDWw");
        add(returnTotal, t, "LDWz");
    };
    readStep(2, files_.deposits, choice.withCounters ? " /XU /T19 /AADIJ" : " /XU /T19 /AAD", dm_.MDKaucjeWKasie,
             dm_.MDKaucje, parser, choice, [this] { issueTotal = returnTotal = Currency{}; });
}

void DepositOperations::SendDeposits() {
    sendStep(
        "Przygotowuję kaucje do wysłania...", files_.deposits, " /XD /T19 /AAD", dm_.MDKaucje, nullptr,
        [this](bool raise) { return dm_.CheckDepositRecord(raise); }, 0, FormatDepositRecord);
}

std::string DepositOperations::TotalsMessage(const NumberFormat& numbers) const {
    return formatText("Łączna wartość\r\nwydania: %m\r\nzwrotow: %m",
                      {amount(issueTotal), amount(returnTotal)}, numbers);
}

} // namespace zelny
