#pragma once
// The data module: the seven tables of the program, their field rules, the
// record checks and the flags the rest of the program reads.
#include "data/ModelProfile.h"
#include "data/Table.h"
#include "common/Dialogs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelny {

// The colour a grid gives a row: the window background, aqua or red.
enum class RowColour { Normal, Deposit, Error };

// Checks the current record of a table; raises EZelnyError instead of
// returning RowColour::Error when raiseError is true.
using RecordCheck = std::function<RowColour(bool raiseError)>;

// Scope bits of the duplicate-name scan.
enum DuplicateScope : int { ScopeGroups = 1, ScopeCodes = 2 };

// Place names of MDPowtNazwy's NrTabeli, as stored.
extern const std::array<const char*, 6> duplicatePlaceNames;

class TDM {
public:
    // The profile is read whenever a rule needs it, so a later ApplyModel
    // on it takes effect at once.
    explicit TDM(const ModelProfile& profile);
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    Table MDGrupy;
    Table MDKody;
    Table MDKaucje;
    Table MDGrupyWKasie;
    Table MDKodyWKasie;
    Table MDKaucjeWKasie;
    Table MDPowtNazwy;

    bool Modified = false;
    bool Loading = false;
    std::uint8_t LastDuplicateScope = 0;

    // The record the last failed CheckAll stopped at, for the window that
    // shows the table to bring it into view.
    struct CheckStop {
        const Table* table = nullptr;
        Bookmark record = 0;
    };
    CheckStop LastCheckStop;

    const ModelProfile& profile() const { return profile_; }
    // Decimal separator and money format for every table.
    void setNumberFormat(const NumberFormat& numbers);

    // The editor table of a document section: 0 groups, 1 codes, 2 deposits.
    Table* TableByIndex(int index);

    // Checks of the current record of MDGrupy, MDKody, MDKaucje.
    RowColour CheckGroupRecord(bool raiseError) const {
        return checkGroupRow(MDGrupy, MDGrupy.currentRow(), raiseError);
    }
    RowColour CheckCodeRecord(bool raiseError) const {
        return checkCodeRow(MDKody, MDKody.currentRow(), raiseError);
    }
    RowColour CheckDepositRecord(bool raiseError) const {
        return checkDepositRow(MDKaucje, MDKaucje.currentRow(), raiseError);
    }
    RowColour CheckCodeNumber(bool raiseError) const {
        return checkCodeNumberRow(MDKody, MDKody.currentRow(), raiseError);
    }
    // The same checks of any row of a group, code or deposit table, for a
    // grid that colours rows without moving the cursor.
    RowColour checkGroupRow(const Table& t, int row, bool raiseError) const;
    RowColour checkCodeRow(const Table& t, int row, bool raiseError) const;
    RowColour checkDepositRow(const Table& t, int row, bool raiseError) const;
    RowColour checkCodeNumberRow(const Table& t, int row, bool raiseError) const;

    // Walks every record, or the selected ones in selection order (records
    // deleted since are skipped); raises "Numery nie mogą się powtarzać." on
    // a repeated Numer and calls check(true) on each record. After an error
    // the cursor stays on the offending record, kept in LastCheckStop.
    void CheckAll(Table& table, const std::vector<Bookmark>* selection, const RecordCheck& check);

    // Asks "Czy chcesz usunąć wszystkie <what> ?" and on Yes empties the table.
    bool ConfirmClearAll(Dialogs& dialogs, const std::string& what, Table& table);

    // Fills MDPowtNazwy with the groups and/or codes whose normalised names
    // repeat; returns the number of rows left.
    int ScanDuplicateNames(int scope);
    // The duplicate window's refresh: the last scope, or groups and codes.
    int RefreshDuplicateNames();
    // Moves MDGrupy or MDKody to the record of MDPowtNazwy's current row;
    // returns its NrTabeli (0 groups, 1 codes), none when there is nothing
    // to jump to. When the number is not found the table stays where it was.
    std::optional<int> JumpToDuplicate();
    // On models with unique names: a scan that finds repeats shows the list
    // and raises "Nazwy kodów i grup nie mogą się powtarzać !".
    void CheckNamesUnique(Dialogs& dialogs, int scope);

private:
    void installRules();
    void setVatText(Table& t, std::string_view text);
    std::string rangeMessage(const char* field, std::int64_t value, int max) const;

    const ModelProfile& profile_;
};

// Raises TDM::Loading for the life of the object, also when a read fails.
class LoadingScope {
public:
    explicit LoadingScope(TDM& dm) : dm_(dm), previous_(dm.Loading) { dm_.Loading = true; }
    ~LoadingScope() { dm_.Loading = previous_; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    TDM& dm_;
    bool previous_;
};

// A name as the register compares it: upper-cased by code page 1250, keeping
// only "," "." "/" digits, A to Z and the Polish capitals.
std::string NormalizeName(std::string_view name);

} // namespace zelny
