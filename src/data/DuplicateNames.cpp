// The duplicate-name check: names of groups and codes that the register would
// see as the same.
#include "data/TDM.h"

#include "common/Cp1250.h"

namespace zelny {

// Reduces a name to the characters that are compared. After upper-casing it keeps only ASCII
// capitals, digits, ',', '.', '/' and the listed Polish capitals. So "ab-12 c" becomes "AB12C",
// and names that differ only in case, spacing or other marks collide.
std::string NormalizeName(std::string_view name) {
    static const std::string_view polish[] = {"Ś", "Ź", "Ł", "Ą", "Ż", "Ć", "Ę", "Ń", "Ó"};
    const std::string upper = upperCp1250(name);
    std::string out;
    std::size_t i = 0;
    while (i < upper.size()) {
        const unsigned char c = static_cast<unsigned char>(upper[i]);
        std::size_t len = 1;
        // The lead byte gives the sequence length. A stray continuation byte counts as one byte
        // and is dropped, and substr clamps a sequence cut off at the end.
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        const std::string_view ch = std::string_view(upper).substr(i, len);
        i += len;
        if (len == 1) {
            if (c == ',' || c == '.' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
                out += ch;
        } else {
            for (const auto p : polish)
                if (ch == p) out += ch;
        }
    }
    return out;
}

int TDM::ScanDuplicateNames(int scope) {
    Table& list = MDPowtNazwy;
    ControlsDisabled quiet(list);
    // The current row is restored after the list is rebuilt; if that row is gone, the list moves
    // to its first row.
    const Bookmark remembered = list.bookmark();
    list.clear();

    const auto copyNames = [&list](const Table& source, int tableNumber) {
        for (int row = 0; row < source.recordCount(); ++row) {
            PendingAppend record(list);
            list.setValue("Nazwa", source.valueAt(row, "Nazwa"));
            list.setValue("NrWTabeli", source.valueAt(row, "Numer"));
            list.setInteger("NrTabeli", tableNumber);
            record.post();
        }
    };
    if (scope & ScopeGroups) copyNames(MDGrupy, 0);
    if (scope & ScopeCodes) copyNames(MDKody, 1);

    list.sort("NazwaInt;Nazwa;NrTabeli;NrWTabeli", true);

    // Keep only names seen more than once. "a" cannot be a normalised name,
    // so the first row always starts a new key. Rows are collected and
    // deleted together to keep the walk linear.
    const std::size_t key = list.field("NazwaInt");
    std::vector<int> single;
    std::string previous = "a";
    bool repeated = true;
    for (int row = 0; row < list.recordCount(); ++row) {
        std::string current = list.textAt(row, key);
        if (current != previous) {
            // A key change right after a single row means that row stood alone. For keys A, A, B,
            // C, C, only row 2 (B) is marked.
            if (!repeated) single.push_back(row - 1);
            repeated = false;
        } else {
            repeated = true;
        }
        previous = std::move(current);
    }
    // The last row is judged here, because no key change follows it.
    if (!repeated && !list.isEmpty()) single.push_back(list.recordCount() - 1);
    list.removeRows(std::move(single));

    LastDuplicateScope = static_cast<std::uint8_t>(scope);
    if (!list.gotoBookmark(remembered)) list.first();
    return list.recordCount();
}

int TDM::RefreshDuplicateNames() {
    // Scope 3 is used when no scan has run yet, i.e. when LastDuplicateScope is zero.
    return ScanDuplicateNames(LastDuplicateScope ? LastDuplicateScope : 3);
}

std::optional<int> TDM::JumpToDuplicate() {
    if (MDPowtNazwy.isEmpty()) return std::nullopt;
    const std::int64_t place = MDPowtNazwy.asInteger("NrTabeli");
    // Any NrTabeli other than 0 (groups) or 1 (codes) gives no jump.
    if (place != 0 && place != 1) return std::nullopt;
    Table& target = place == 0 ? MDGrupy : MDKody;
    const Value wanted = MDPowtNazwy.value("NrWTabeli");
    for (int row = 0; row < target.recordCount(); ++row)
        if (!isNull(wanted) && target.valueAt(row, "Numer") == wanted) {
            target.moveTo(row);
            break;
        }
    // The table number is returned even when no row had the wanted Numer; in that case the
    // target's position is left unchanged.
    return static_cast<int>(place);
}

} // namespace zelny
