/*
 * Builds the program's seven tables, attaches their field rules and events, and checks records
 * against the model profile. The constructor defines the fields of each table kind. installRules
 * hooks in text conversion, defaults after insert, the Modified flag after post, and the derived
 * fields of MDPowtNazwy. The record checks read profile_ at call time, and raiseError chooses
 * whether they raise or return a row colour. CheckAll walks a table, calls such a check on each
 * record and notes where it stopped. While Loading is set, the VAT rule accepts every letter.
 */
#include "data/TDM.h"

#include "common/Cp1250.h"
#include "common/Errors.h"

namespace zelny {

namespace {

using K = FieldKind;

// Group fields: Numer runs from 1 to 30, Cena is capped at 999999.99, and the Float counters show
// three decimals.
std::vector<FieldDef> groupFields() {
    std::vector<FieldDef> f{
        makeField("Numer", K::SmallInt, 0, true, "1", 1, 30, "Numer", 5, "", 2),
        makeField("Nazwa", K::String, 16, false, "", 0, 0, "Nazwa", 16, "", 16),
        makeField("VAT", K::String, 1, true, "A", 0, 0, "VAT", 1, "", 1),
        makeField("Cena", K::Currency, 0, true, "0", 0, 999999.99, "Cena", 10, "", 9),
        makeField("RodzajSprz", K::String, 2, true, "0", 0, 0, "Rodzaj Sprz.", 5, "", 2),
        makeField("Limit", K::SmallInt, 0, true, "8", 0, 8, "Limit", 3, "", 1),
        makeField("LDW", K::Currency, 0, true, "0", 0, 0, "Wartość dz.", 10, "", 13),
        makeField("LDI", K::Float, 0, true, "0", 0, 0, "Ilość dz.", 10, "##,##0.000", 9),
        makeField("LOW", K::Currency, 0, true, "0", 0, 0, "Wartość okr.", 10, "", 13),
        makeField("LOI", K::Float, 0, true, "0", 0, 0, "Ilość okr.", 10, "##,##0.000", 9),
    };
    f[2].editMask = ">C;1;_";
    return f;
}

// Here Numer may reach 3500 and Grupa 30. The tighter per-model limits are applied by the record
// checks through the profile.
std::vector<FieldDef> codeFields() {
    return {
        makeField("Numer", K::SmallInt, 0, true, "1", 1, 3500, "Numer", 6, "", 4),
        makeField("Nazwa", K::String, 16, false, "", 0, 0, "Nazwa", 16, "", 16),
        makeField("Grupa", K::SmallInt, 0, true, "1", 1, 30, "Grupa", 5, "", 2),
        makeField("Cena", K::Currency, 0, true, "0", 0, 999999.99, "Cena", 11, "", 9),
        makeField("RodzajCeny", K::String, 1, true, "W", 0, 0, "Rodzaj Ceny", 1, "", 2),
        makeField("LDW", K::Currency, 0, true, "0", 0, 0, "Wartość sprz.", 11, "", 13),
        makeField("LDI", K::Float, 0, true, "0", 0, 0, "Ilość sprz.", 11, "##,##0.000", 9),
    };
}

std::vector<FieldDef> depositFields() {
    return {
        makeField("Numer", K::SmallInt, 0, true, "1", 1, 50, "Numer", 6, "", 2),
        makeField("Cena", K::Currency, 0, true, "0", 0, 999999.99, "Cena", 11, "", 9),
        makeField("LDWw", K::Currency, 0, true, "0", 0, 0, "Wartość wyd.", 11, "", 13),
        makeField("LDIw", K::Float, 0, true, "0", 0, 0, "Ilość wyd.", 11, "##,##0.000", 9),
        makeField("LDWz", K::Currency, 0, true, "0", 0, 0, "Wartość zwr.", 11, "", 13),
        makeField("LDIz", K::Float, 0, true, "0", 0, 0, "Ilość zwr.", 11, "##,##0.000", 9),
    };
}

std::vector<FieldDef> duplicateFields() {
    std::vector<FieldDef> f{
        makeField("Nazwa", K::String, 16, false, "", 0, 0, "Nazwa", 16, "", 0),
        makeField("NrTabeli", K::Integer, 0, false, "0", 0, 0, "NrTabeli", 0, "", 0),
        makeField("NrWTabeli", K::Integer, 0, false, "0", 0, 0, "Numer", 6, "", 0),
        makeField("Gdzie", K::String, 16, false, "", 0, 0, "Gdzie", 17, "", 0),
        makeField("NazwaInt", K::String, 16, false, "", 0, 0, "Nazwa x", 16, "", 0),
    };
    // NrTabeli is hidden; its onChange fills the visible Gdzie with a place name.
    f[1].visible = false;
    return f;
}

const char* const choiceMessage =
    "\"%s\" nie jest prawidłową wartością pola \"%s\". Dozwolone wartości to %s i %s.";

// The n-th character (0-based) of a UTF-8 text, upper-cased; empty if none.
std::string upperCharAt(std::string_view text, std::size_t n) {
    // head holds the first n+1 characters. If it has n or fewer, the text is too short. Otherwise
    // the tail after the first n characters is the wanted one. Example: "nA" with n=1 gives head
    // "nA", drops "n", and returns "A".
    const std::string head = utf8Left(text, n + 1);
    if (utf8Length(head) <= n) return {};
    return upperCp1250(std::string_view(head).substr(utf8Left(text, n).size()));
}

// Stores "0" or "1" from the character that decides, or clears the field and
// raises the choice message.
void setChoice(Table& t, std::string_view field, std::string_view text, const std::string& decider,
               const char* zeroLetter, const char* oneLetter, const char* zeroText, const char* oneText) {
    // Empty text stores null without an error.
    if (text.empty()) return t.setNull(field);
    if (decider == zeroLetter) return t.setString(field, "0");
    if (decider == oneLetter) return t.setString(field, "1");
    // An unmatched decider clears the field before raising, so no old value stays behind.
    t.setNull(field);
    throw EDataError(formatText(choiceMessage, {text, t.fieldDef(field).displayLabel(), zeroText, oneText}));
}

} // namespace

// Indexed by NrTabeli: 0 to 2 are the editor tables and 3 to 5 the register copies.
const std::array<const char*, 6> duplicatePlaceNames = {"Grupy w edytorze",  "Kody w edytorze",
                                                        "Kaucje w edytorze", "Grupy w kasie",
                                                        "Kody w kasie",      "Kaucje w kasie   "};

// The numbers are capacity hints equal to each table's largest Numer. profile_ is a reference, so
// the profile must outlive this object.
TDM::TDM(const ModelProfile& profile)
    : MDGrupy("MDGrupy", groupFields(), 30), MDKody("MDKody", codeFields(), 3500),
      MDKaucje("MDKaucje", depositFields(), 50), MDGrupyWKasie("MDGrupyWKasie", groupFields(), 30),
      MDKodyWKasie("MDKodyWKasie", codeFields(), 3500), MDKaucjeWKasie("MDKaucjeWKasie", depositFields(), 50),
      MDPowtNazwy("MDPowtNazwy", duplicateFields()), profile_(profile) {
    // Runs after all tables exist, because the rules look fields up by name and a missing name
    // raises logic_error.
    installRules();
}

void TDM::installRules() {
    // Only posts to the three editor tables set Modified; the register copies never do.
    const auto modified = [this](Table&) { Modified = true; };
    for (Table* t : {&MDGrupy, &MDKody, &MDKaucje})
        t->setAfterPost(modified);

    for (Table* t : {&MDGrupy, &MDGrupyWKasie}) {
        t->fieldDef("VAT").setText = [this](Table& tt, std::string_view text) { setVatText(tt, text); };
        t->fieldDef("RodzajSprz").getText = [](const Table& tt, std::size_t row) -> std::string {
            const std::string v = tt.textAt(static_cast<int>(row), "RodzajSprz");
            return v == "0" ? "Normalna" : v == "1" ? "Natychmiast." : "";
        };
        // The second character decides, so "No" and "nA" are enough.
        t->fieldDef("RodzajSprz").setText = [](Table& tt, std::string_view text) {
            // The letter is upper-cased, so "no" and "NA" work too. A one-character text gives an
            // empty decider and is refused.
            setChoice(tt, "RodzajSprz", text, upperCharAt(text, 1), "O", "A", "Normalna", "Natychmiast.");
        };
        // Runs in Insert state, so these assignments are allowed. Limit 8 is the top of its 0..8
        // range.
        t->setAfterInsert([](Table& tt) {
            for (const char* f : {"LDW", "LDI", "LOW", "LOI", "Cena"})
                tt.setInteger(f, 0);
            tt.setInteger("Limit", 8);
            tt.setString("RodzajSprz", "0");
            tt.setString("VAT", "A");
        });
    }
    for (Table* t : {&MDKody, &MDKodyWKasie}) {
        t->fieldDef("RodzajCeny").getText = [](const Table& tt, std::size_t row) -> std::string {
            const Value& v = tt.valueAt(static_cast<int>(row), "RodzajCeny");
            if (isNull(v)) return "";
            const std::string s = tt.textAt(static_cast<int>(row), "RodzajCeny");
            if (s == "0") return "Program.";
            if (s == "1") return "Wprowadz.";
            // A stored value other than "0" or "1" raises here instead of showing.
            throw EZelnyError("Cos nie tak");
        };
        t->fieldDef("RodzajCeny").setText = [](Table& tt, std::string_view text) {
            // The first letter decides: "p…" stores "0" and "w…" stores "1".
            setChoice(tt, "RodzajCeny", text, upperCharAt(text, 0), "P", "W", "Program.", "Wprowadz.");
        };
        t->setAfterInsert([](Table& tt) {
            for (const char* f : {"LDW", "LDI", "Cena"})
                tt.setInteger(f, 0);
            // A new code gets "0", which shows as "Program.".
            tt.setString("RodzajCeny", "0");
        });
    }
    for (Table* t : {&MDKaucje, &MDKaucjeWKasie})
        t->setAfterInsert([](Table& tt) {
            for (const char* f : {"LDWw", "LDIw", "LDWz", "LDIz"})
                tt.setInteger(f, 0);
        });

    MDPowtNazwy.fieldDef("Nazwa").onChange = [](Table& t) {
        // Each change of Nazwa updates NazwaInt, the normalised form used to compare names.
        t.setString("NazwaInt", NormalizeName(t.text("Nazwa")));
    };
    MDPowtNazwy.fieldDef("NrTabeli").onChange = [](Table& t) {
        const std::int64_t n = t.asInteger("NrTabeli");
        // asInteger gives 0 for a null, so null is tested separately. A number outside 0 to 5
        // clears Gdzie. The place name is cut to 16 characters, the size of Gdzie.
        if (t.isNull("NrTabeli") || n < 0 || n >= static_cast<std::int64_t>(duplicatePlaceNames.size()))
            t.setNull("Gdzie");
        else
            t.setString("Gdzie", utf8Left(duplicatePlaceNames[n], 16));
    };
}

void TDM::setVatText(Table& t, std::string_view text) {
    // Blank text, or text that starts with a space, clears VAT.
    if (text.empty() || text.front() == ' ') return t.setNull("VAT");
    // Only the first character is kept: "ABC" stores "A".
    std::string c = utf8Left(text, 1);
    // "?" is stored without any letter check.
    if (c != "?") {
        // Without deposit groups, "+" and "-" are stored as "Z".
        if (!profile_.DepositGroupsMode && (c == "+" || c == "-")) c = "Z";
        // A file may hold any letter of any model; the record check then
        // marks what this model refuses.
        const std::string letters = Loading ? "+-ABCDEFGZ" : profile_.letters();
        // The allowed letters are single bytes, so a multi-byte UTF-8 character is refused by the
        // size test.
        if (c.size() != 1 || letters.find(c[0]) == std::string::npos)
            throw EDataError(formatText(profile_.vatMessage(), {text}));
    }
    t.setString("VAT", c);
}

// One call gives all seven tables the same separators.
void TDM::setNumberFormat(const NumberFormat& numbers) {
    for (Table* t :
         {&MDGrupy, &MDKody, &MDKaucje, &MDGrupyWKasie, &MDKodyWKasie, &MDKaucjeWKasie, &MDPowtNazwy})
        t->setNumberFormat(numbers);
}

// Only the three editor tables can be reached; any other index gives nullptr.
Table* TDM::TableByIndex(int index) {
    switch (index) {
    case 0:
        return &MDGrupy;
    case 1:
        return &MDKody;
    case 2:
        return &MDKaucje;
    default:
        return nullptr;
    }
}

// --- record checks ---

namespace {

// No error means the colour stands. With an error, the function either raises it or returns
// RowColour::Error.
RowColour verdict(RowColour colour, const std::string& error, bool raiseError) {
    if (error.empty()) return colour;
    if (raiseError) throw EZelnyError(error);
    return RowColour::Error;
}

} // namespace

std::string TDM::rangeMessage(const char* field, std::int64_t value, int max) const {
    // The message always gives 1 as the lower bound.
    return formatText("\"%d\" nie może być wartością pola \"%s\". Dozwolona wartość jest z zakresu %d do %d",
                      {value, field, 1, max});
}

RowColour TDM::checkGroupRow(const Table& t, int row, bool raiseError) const {
    // A missing row, or a record whose Numer is still null, counts as Normal, so a half-filled
    // record is not flagged.
    if (row < 0 || isNull(t.valueAt(row, "Numer"))) return RowColour::Normal;
    const std::int64_t numer = t.integerAt(row, "Numer");
    // The range test returns at once, so a group out of range is not checked for VAT.
    if (numer > profile_.MaxGroups)
        return verdict(RowColour::Normal, rangeMessage("Numer", numer, profile_.MaxGroups), raiseError);
    if (isNull(t.valueAt(row, "VAT"))) return RowColour::Normal;
    const std::string vat = t.textAt(row, "VAT");
    RowColour colour = RowColour::Normal;
    std::string error;
    // In deposit mode, groups 9 and 10 are coloured as deposit groups and need "+" and "-". Any
    // other group is refused those two letters.
    if (profile_.DepositGroupsMode) {
        if (numer == 9) {
            colour = RowColour::Deposit;
            if (vat != "+")
                error = "Grupa 9. musi być grupą wydania kaucji (pole VAT musi mieć wartość \"+\")";
        } else if (numer == 10) {
            colour = RowColour::Deposit;
            if (vat != "-")
                error = "Grupa 10. musi być grupą zwrotów kaucji (pole VAT musi mieć wartość \"-\")";
        } else if (vat == "+" || vat == "-") {
            error = "Grupy o numerach innych niż 9 i 10 nie mogą być grupami kaucji (pole VAT nie może mieć "
                    "wartości \"+\", \"-\")";
        }
    }
    // The model's letter test runs last and its message replaces any deposit message.
    if (vat.size() != 1 || !profile_.acceptsLetter(vat[0])) error = formatText(profile_.vatMessage(), {vat});
    return verdict(colour, error, raiseError);
}

RowColour TDM::checkCodeRow(const Table& t, int row, bool raiseError) const {
    if (row < 0 || isNull(t.valueAt(row, "Numer"))) return RowColour::Normal;
    const std::int64_t numer = t.integerAt(row, "Numer");
    if (numer > profile_.MaxCodes)
        return verdict(RowColour::Normal, rangeMessage("Numer", numer, profile_.MaxCodes), raiseError);
    if (isNull(t.valueAt(row, "Grupa"))) return RowColour::Normal;
    const std::int64_t grupa = t.integerAt(row, "Grupa");
    if (grupa > profile_.MaxGroups)
        return verdict(RowColour::Normal, rangeMessage("Grupa", grupa, profile_.MaxGroups), raiseError);
    RowColour colour = RowColour::Normal;
    std::string error;
    // In deposit mode, codes in groups 9 and 10 must be numbered 50 or below, and all other codes
    // 51 or above. Example: code 40 in group 3 fails, and code 60 in group 9 fails.
    if (profile_.DepositGroupsMode) {
        if (grupa == 9 || grupa == 10) {
            colour = RowColour::Deposit;
            if (numer > 50) error = "Numer kaucji nie może być większy niż 50.";
        } else if (numer <= 50) {
            error = "Numer kodu (nie będącego kaucją) nie może być mniejszy niż 51.";
        }
    }
    return verdict(colour, error, raiseError);
}

RowColour TDM::checkDepositRow(const Table& t, int row, bool raiseError) const {
    if (row < 0 || isNull(t.valueAt(row, "Numer"))) return RowColour::Normal;
    const std::int64_t numer = t.integerAt(row, "Numer");
    if (numer <= profile_.MaxDeposits) return RowColour::Normal;
    return verdict(RowColour::Normal, rangeMessage("Numer", numer, profile_.MaxDeposits), raiseError);
}

RowColour TDM::checkCodeNumberRow(const Table& t, int row, bool raiseError) const {
    // A missing row counts as number 0. A null Numer reads as 0 through integerAt, so both pass.
    const std::int64_t numer = row < 0 ? 0 : t.integerAt(row, "Numer");
    if (numer <= profile_.MaxCodes) return RowColour::Normal;
    return verdict(RowColour::Normal, rangeMessage("Numer", numer, profile_.MaxCodes), raiseError);
}

// --- whole-table operations ---

void TDM::CheckAll(Table& table, const std::vector<Bookmark>* selection, const RecordCheck& check) {
    // An empty table returns before LastCheckStop is reset, so an earlier stop is kept.
    if (table.isEmpty()) return;
    ControlsDisabled quiet(table);
    const Bookmark remembered = table.bookmark();
    // seen gets maxValue+1 entries, for example 3501 for codes. A number outside that range is not
    // checked for repeats.
    const std::size_t numer = table.field("Numer");
    // One bit per possible number, so a repeat is found in one pass.
    std::vector<bool> seen(static_cast<std::size_t>(table.fieldDef(numer).maxValue) + 1, false);
    const auto visit = [&] {
        const std::int64_t n = table.asInteger(numer);
        if (n >= 0 && static_cast<std::size_t>(n) < seen.size()) {
            if (seen[n]) throw EZelnyError("Numery nie mogą się powtarzać.");
            seen[n] = true;
        }
        // The check raises, so the first bad record stops the walk.
        if (check) check(true);
    };
    LastCheckStop = {};
    try {
        if (selection) {
            for (const Bookmark b : *selection)
                if (table.gotoBookmark(b)) visit();
        } else {
            for (table.first(); !table.eof(); table.next())
                visit();
        }
    } catch (...) {
        // The rethrow skips the restore below, so the cursor stays on the failing record and its
        // place is kept here.
        LastCheckStop = {&table, table.bookmark()};
        throw;
    }
    // If the starting record no longer exists, the cursor goes to the first record.
    if (!table.gotoBookmark(remembered)) table.first();
}

bool TDM::ConfirmClearAll(Dialogs& dialogs, const std::string& what, Table& table) {
    // No and Cancel both leave the table untouched and return false.
    if (dialogs.askDestructive("Czy chcesz usunąć wszystkie " + what + " ?", Severity::Confirmation,
                               Dialogs::Choices::YesNoCancel) != Dialogs::Answer::Yes)
        return false;
    // A pending edit or insert is dropped before the table is emptied.
    table.cancel();
    table.clear();
    return true;
}

void TDM::CheckNamesUnique(Dialogs& dialogs, int scope) {
    // Models without unique names skip the scan entirely.
    if (!profile_.UniqueNames) return;
    if (ScanDuplicateNames(scope) > 0) {
        // The scan has filled MDPowtNazwy, so the window shows the repeats.
        dialogs.showDuplicateNames();
        throw EZelnyError("Nazwy kodów i grup nie mogą się powtarzać !");
    }
}

} // namespace zelny
