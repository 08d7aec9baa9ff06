/*
 * Tests duplicate-name detection in TDM. NormalizeName folds a name to a key, ScanDuplicateNames
 * fills the MDPowtNazwy table with every group or code whose key occurs more than once and returns
 * the row count, CheckNamesUnique throws and shows the duplicate window only when the profile's
 * model requires unique names, and RefreshDuplicateNames and JumpToDuplicate rescan with the last
 * scope and move the codes table to a listed record. The fixture appends rows straight into the
 * TDM's tables.
 */
#include "support/FakeDialogs.h"
#include "data/TDM.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

using namespace zelny;

namespace {

struct Fixture {
    // The profile is declared before dm, so it is built first and can be handed to the TDM; it
    // stays a member so a test can switch the model later.
    ModelProfile profile{ModelConfig{KindA277, 0, false}};
    TDM dm{profile};

    // A null name leaves Nazwa unset and group 0 leaves Grupa unset; codes are always given group
    // 1.
    void add(Table& t, int numer, const char* name, int grupa = 0) {
        t.append();
        t.setInteger("Numer", numer);
        if (name) t.setString("Nazwa", name);
        if (grupa) t.setInteger("Grupa", grupa);
        t.post();
    }
    void group(int numer, const char* name) { add(dm.MDGrupy, numer, name); }
    void code(int numer, const char* name) { add(dm.MDKody, numer, name, 1); }

    // "NazwaInt|Nazwa|NrWTabeli|Gdzie" per row.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        const Table& t = dm.MDPowtNazwy;
        for (int r = 0; r < t.recordCount(); ++r)
            out.push_back(t.textAt(r, "NazwaInt") + "|" + t.textAt(r, "Nazwa") + "|" +
                          t.textAt(r, "NrWTabeli") + "|" + t.textAt(r, "Gdzie"));
        return out;
    }
};

} // namespace

// Names are upper-cased; spaces, hyphens and most punctuation are dropped, while digits, Polish
// capitals and the marks ",", "/" and "." are kept.
TEST(NormalizeName, KeepsDigitsLettersPolishCapitalsAndThreeMarks) {
    const std::pair<const char*, const char*> cases[] = {
        {"Coca-Cola 0,5 l", "COCACOLA0,5L"},
        {"żółć ąę śźń", "ŻÓŁĆĄĘŚŹŃ"},
        {"a/b.c;d:e!f(g)_h", "A/B.CDEFGH"},
        {"Ala ma kota", "ALAMAKOTA"},
        {"  - ! ", ""},
        {"", ""},
        {"é€ü☃x", "X"}, // other letters, even of the code page, go
        {"ß9", "9"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizeName(in), out) << in;
}

TEST(DuplicateNames, ListsEveryNameThatRepeatsAcrossGroupsAndCodes) {
    Fixture f;
    f.group(3, "Ala");
    f.group(4, "Ola");
    f.code(17, "A L A");
    f.code(18, "Ąla"); // a Polish letter is not its plain letter
    f.code(19, "ola");
    f.code(20, "Jan");
    f.code(21, nullptr); // empty names clash with names made only of dropped characters
    f.code(22, "--");
    f.code(23, "Zet");
    // Six rows: the empty key shared by codes 21 and 22, ALA from group 3 and code 17, and OLA
    // from group 4 and code 19; "Ąla" keeps Ą, so it matches nothing, and Jan and Zet stand alone.
    EXPECT_EQ(f.dm.ScanDuplicateNames(ScopeGroups | ScopeCodes), 6);
    EXPECT_EQ(f.rows(),
              (std::vector<std::string>{"||21|Kody w edytorze", "|--|22|Kody w edytorze",
                                        "ALA|A L A|17|Kody w edytorze", "ALA|Ala|3|Grupy w edytorze",
                                        "OLA|Ola|4|Grupy w edytorze", "OLA|ola|19|Kody w edytorze"}));
    // The scope mask used is remembered; here groups and codes give 3.
    EXPECT_EQ(f.dm.LastDuplicateScope, 3);
    EXPECT_EQ(f.dm.MDPowtNazwy.currentRow(), 0);
    EXPECT_FALSE(f.dm.MDPowtNazwy.controlsDisabled());

    // Groups alone do not clash with each other.
    EXPECT_EQ(f.dm.ScanDuplicateNames(ScopeGroups), 0);
    EXPECT_EQ(f.dm.LastDuplicateScope, 1);
}

TEST(DuplicateNames, TheWalkKeepsRunsAndDropsSinglesAtEveryPosition) {
    // Single names first, between runs, and last; runs of two and three.
    const std::vector<const char*> names = {"A", "B", "B", "C", "D", "D", "D", "E", "F", "G", "G"};
    Fixture f;
    for (std::size_t i = 0; i < names.size(); ++i)
        f.code(static_cast<int>(60 + i), names[i]);
    // Runs B×2, D×3 and G×2 give 7 rows; every single name is dropped, whether it comes first,
    // between runs or last.
    EXPECT_EQ(f.dm.ScanDuplicateNames(ScopeCodes), 7);
    std::string kept;
    for (int r = 0; r < f.dm.MDPowtNazwy.recordCount(); ++r)
        kept += f.dm.MDPowtNazwy.textAt(r, "NazwaInt");
    EXPECT_EQ(kept, "BBDDDGG");

    Fixture one;
    one.code(60, "A");
    EXPECT_EQ(one.dm.ScanDuplicateNames(ScopeCodes), 0);
    Fixture none;
    // Empty tables give no rows for any scope.
    EXPECT_EQ(none.dm.ScanDuplicateNames(3), 0);
}

TEST(DuplicateNames, CheckNamesUniqueIsGatedByTheModel) {
    Fixture f;
    f.group(3, "Ala");
    f.code(17, "A L A");
    test::FakeDialogs dialogs;
    try {
        // Scope 3 with a clash between group "Ala" and code "A L A": the window is shown once,
        // both rows are listed and an error is thrown.
        f.dm.CheckNamesUnique(dialogs, 3);
        FAIL() << "the clash was not reported";
    } catch (const EZelnyError& e) {
        EXPECT_STREQ(e.what(), "Nazwy kodów i grup nie mogą się powtarzać !");
    }
    EXPECT_EQ(dialogs.duplicateWindowShown, 1);
    EXPECT_EQ(f.dm.MDPowtNazwy.recordCount(), 2);
    // Groups alone do not clash here, so no error.
    EXPECT_NO_THROW(f.dm.CheckNamesUnique(dialogs, ScopeGroups));

    // After switching to the 275, names need not be unique: no scan is done, the cleared list
    // stays empty and the window is not shown again.
    f.profile.ApplyModel(KindA275, false, 0);
    f.dm.MDPowtNazwy.clear();
    EXPECT_NO_THROW(f.dm.CheckNamesUnique(dialogs, 3));
    EXPECT_TRUE(f.dm.MDPowtNazwy.isEmpty()); // no scan at all
    EXPECT_EQ(dialogs.duplicateWindowShown, 1);
}

TEST(DuplicateNames, RefreshAfterARenameAndJumpToTheRecord) {
    Fixture f;
    // Before any scan, a refresh uses groups and codes together and finds nothing in empty tables.
    EXPECT_EQ(f.dm.RefreshDuplicateNames(), 0);
    EXPECT_EQ(f.dm.LastDuplicateScope, 3); // no scan yet: groups and codes
    f.code(17, "Kawa");
    f.code(18, "kawa");
    f.group(2, "Herbata");
    // Only codes are scanned, so "Kawa" and "kawa" give two rows and the group "Herbata" is left
    // out.
    EXPECT_EQ(f.dm.ScanDuplicateNames(ScopeCodes), 2);

    f.dm.MDPowtNazwy.moveTo(1);
    f.dm.MDKody.first();
    // The codes table moves to the record whose Numer equals NrWTabeli of the current list row.
    EXPECT_EQ(f.dm.JumpToDuplicate(), 1);
    EXPECT_EQ(f.dm.MDKody.asInteger("Numer"), f.dm.MDPowtNazwy.asInteger("NrWTabeli"));

    f.dm.MDKody.gotoBookmark(f.dm.MDKody.bookmarkAt(1));
    f.dm.MDKody.edit();
    f.dm.MDKody.setString("Nazwa", "Kawa duża");
    f.dm.MDKody.post();
    // After the rename the keys differ, so the refresh finds no rows and there is nothing to jump
    // to.
    EXPECT_EQ(f.dm.RefreshDuplicateNames(), 0);
    EXPECT_FALSE(f.dm.JumpToDuplicate());
}

// Setting Nazwa fills NazwaInt with its normalized key; setting NrTabeli fills Gdzie with the
// first 16 characters of the matching duplicatePlaceNames entry, and a number outside 0 to 5, such
// as 9, leaves it null.
TEST(DuplicateNames, OnChangeReactionsOfTheList) {
    Fixture f;
    Table& t = f.dm.MDPowtNazwy;
    t.append();
    t.setString("Nazwa", "Coca-Cola 0,5 l");
    EXPECT_EQ(t.text("NazwaInt"), "COCACOLA0,5L");
    for (int n = 0; n < 6; ++n) {
        t.setInteger("NrTabeli", n);
        EXPECT_EQ(t.text("Gdzie"), std::string(duplicatePlaceNames[n]).substr(0, 16));
    }
    EXPECT_EQ(t.text("Gdzie"), "Kaucje w kasie  ");
    t.setInteger("NrTabeli", 9);
    EXPECT_TRUE(t.isNull("Gdzie"));
}
