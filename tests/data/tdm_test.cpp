/*
 * Tests TDM, which holds the named tables, their field definitions, the VAT and kind conversions
 * that depend on the ModelConfig, and the record checks. A check returns a RowColour and raises
 * the same finding as an error when asked. CheckAll walks a table or a selection with a record
 * check, stops on the first offending record and remembers it in LastCheckStop. Fixture builds a
 * ModelProfile and a TDM over it for each case, so every configuration is tested on fresh tables.
 * A FakeDialogs with a queued answer drives ConfirmClearAll.
 */
#include "support/FakeDialogs.h"
#include "data/TDM.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

using namespace zelny;

namespace {

// Runs f and returns the message of the error it raised, "" when none.
template <class E = EZelnyError> std::string errorOf(const std::function<void()>& f) {
    // Catches E, by default the base EZelnyError, so errors raised outside the data layer are
    // captured too. An empty result means nothing was thrown.
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

struct Fixture {
    ModelProfile profile;
    // dm is declared after profile, so the profile is constructed before TDM is built from it.
    // Swapping the two would hand TDM an unconstructed profile.
    TDM dm{profile};

    explicit Fixture(ModelConfig c = {}) : profile(c) {}

    // Appends and posts one group. VAT and name are set only when given, so their defaults apply
    // otherwise.
    void group(int numer, const char* vat, const char* name = nullptr) {
        dm.MDGrupy.append();
        dm.MDGrupy.setInteger("Numer", numer);
        if (vat) dm.MDGrupy.setString("VAT", vat);
        if (name) dm.MDGrupy.setString("Nazwa", name);
        dm.MDGrupy.post();
    }
    // Appends and posts one code in the given group. post raises if a required field is refused.
    void code(int numer, int grupa, const char* name = nullptr) {
        dm.MDKody.append();
        dm.MDKody.setInteger("Numer", numer);
        dm.MDKody.setInteger("Grupa", grupa);
        if (name) dm.MDKody.setString("Nazwa", name);
        dm.MDKody.post();
    }
};

// The cases below show how these differ. depositGroups accepts "+" and "-" as VAT and treats
// groups 9 and 10 as deposit groups. version235B caps code numbers at 940. model237 allows A to G.
// model275 allows A to F and Z.
const ModelConfig depositGroups{KindA235, 0, true};
const ModelConfig version235B{KindA235, 1, true};
const ModelConfig model237{KindA237, 1, false};
const ModelConfig model275{KindA275, 0, false};

} // namespace

TEST(TDM, TablesCarryTheirFieldsInOrder) {
    Fixture f;
    // Renders each field as name/label/width so the whole layout, including order, is checked in
    // one string.
    const auto names = [](const Table& t) {
        std::string s;
        for (const auto& d : t.fields())
            s += d.name + "/" + d.displayLabel() + "/" + std::to_string(d.columnWidth) + " ";
        return s;
    };
    EXPECT_EQ(names(f.dm.MDGrupyWKasie),
              "Numer/Numer/2 Nazwa/Nazwa/16 VAT/VAT/1 Cena/Cena/9 RodzajSprz/Rodzaj Sprz./2 "
              "Limit/Limit/1 LDW/Wartość dz./13 LDI/Ilość dz./9 LOW/Wartość okr./13 "
              "LOI/Ilość okr./9 ");
    EXPECT_EQ(names(f.dm.MDKody),
              "Numer/Numer/4 Nazwa/Nazwa/16 Grupa/Grupa/2 Cena/Cena/9 RodzajCeny/Rodzaj Ceny/2 "
              "LDW/Wartość sprz./13 LDI/Ilość sprz./9 ");
    EXPECT_EQ(names(f.dm.MDKaucjeWKasie), "Numer/Numer/2 Cena/Cena/9 LDWw/Wartość wyd./13 LDIw/Ilość wyd./9 "
                                          "LDWz/Wartość zwr./13 LDIz/Ilość zwr./9 ");
    EXPECT_EQ(names(f.dm.MDPowtNazwy), "Nazwa/Nazwa/0 NrTabeli/NrTabeli/0 NrWTabeli/Numer/0 Gdzie/Gdzie/0 "
                                       "NazwaInt/Nazwa x/0 ");
    EXPECT_EQ(f.dm.MDKody.fieldDef("Numer").maxValue, 3500);
    EXPECT_EQ(f.dm.MDKody.fieldDef("RodzajCeny").defaultText, "W");
    EXPECT_EQ(f.dm.MDGrupy.fieldDef("VAT").editMask, ">C;1;_");
    EXPECT_EQ(f.dm.MDGrupy.fieldDef("LOI").displayFormat, "##,##0.000");
    // TableByIndex maps 1 and 2 to MDKody and MDKaucje and gives nullptr for indices outside the
    // shown set, including negative ones.
    EXPECT_EQ(f.dm.TableByIndex(1), &f.dm.MDKody);
    EXPECT_EQ(f.dm.TableByIndex(2), &f.dm.MDKaucje);
    EXPECT_EQ(f.dm.TableByIndex(3), nullptr);
    EXPECT_EQ(f.dm.TableByIndex(-1), nullptr);
}

TEST(TDM, NewRecordValuesAndModified) {
    Fixture f;
    // A new record gets its defaults at once, e.g. VAT "A" and Limit "8". RodzajSprz is stored as
    // a code and displayed as its name. Numer and Nazwa start null.
    f.dm.MDGrupyWKasie.append();
    EXPECT_EQ(f.dm.MDGrupyWKasie.text("VAT"), "A");
    EXPECT_EQ(f.dm.MDGrupyWKasie.text("Limit"), "8");
    EXPECT_EQ(f.dm.MDGrupyWKasie.displayText("RodzajSprz"), "Normalna");
    EXPECT_EQ(f.dm.MDGrupyWKasie.text("LOI"), "0");
    EXPECT_TRUE(f.dm.MDGrupyWKasie.isNull("Numer"));
    EXPECT_TRUE(f.dm.MDGrupyWKasie.isNull("Nazwa"));
    f.dm.MDGrupyWKasie.setInteger("Numer", 1);
    f.dm.MDGrupyWKasie.post();
    // Posting to an in-register table leaves Modified unset, while the post to MDKody below sets
    // it.
    EXPECT_FALSE(f.dm.Modified); // in-register tables do not count

    f.dm.MDKody.append();
    EXPECT_EQ(f.dm.MDKody.displayText("RodzajCeny"), "Program.");
    EXPECT_TRUE(f.dm.MDKody.isNull("Grupa"));
    // The required fields are checked in field order, so Numer is reported before Grupa.
    EXPECT_EQ(errorOf<EDataError>([&] { f.dm.MDKody.post(); }), "Pole \"Numer\" musi posiadać wartość");
    f.dm.MDKody.setInteger("Numer", 1);
    EXPECT_EQ(errorOf<EDataError>([&] { f.dm.MDKody.post(); }), "Pole \"Grupa\" musi posiadać wartość");
    f.dm.MDKody.setInteger("Grupa", 1);
    f.dm.MDKody.post();
    EXPECT_TRUE(f.dm.Modified);

    f.dm.MDKaucje.append();
    EXPECT_TRUE(f.dm.MDKaucje.isNull("Cena"));
    EXPECT_EQ(f.dm.MDKaucje.text("LDIz"), "0");
}

// Each case starts from VAT "C", so a refused text ("!") must leave "C" in place. Only the first
// character is kept ("Bxyz" gives B, "?x" gives ?). A leading space or empty text clears the
// field. Lower case is refused, not raised. While Loading, letters outside the allowed set are
// accepted, and in model237 "+" becomes Z. In model275 "+" and "-" become Z whether loading or
// not.
TEST(TDM, VatTextConversion) {
    struct Case {
        ModelConfig model;
        bool loading;
        const char* typed;
        const char* stored; // nullptr: cleared, "!" refused
        const char* message;
    } cases[] = {
        {model275, false, "+", "Z", ""},
        {model275, false, "-", "Z", ""},
        {model237, false, "+", "!",
         "\"+\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do G."},
        {model237, false, "G", "G", ""},
        {model275, false, "G1", "!",
         "\"G1\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do F oraz Z."},
        {depositGroups, false, "+", "+", ""},
        {depositGroups, false, "g", "!",
         "\"g\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do F, Z, + oraz -."},
        {model237, false, "?", "?", ""},
        {depositGroups, false, "?x", "?", ""},
        {model275, false, "", nullptr, ""},
        {model275, false, " A", nullptr, ""},
        {model275, false, "Bxyz", "B", ""},
        {model275, false, "Ą", "!",
         "\"Ą\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do F oraz Z."},
        {model275, true, "G", "G", ""},
        {model237, true, "Z", "Z", ""},
        {model237, true, "+", "Z", ""},
        {depositGroups, true, "-", "-", ""},
        {model237, true, "H", "!",
         "\"H\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do G."},
    };
    for (const auto& c : cases) {
        Fixture f(c.model);
        f.dm.Loading = c.loading;
        Table& t = f.dm.MDGrupyWKasie;
        t.append();
        t.setString("VAT", "C");
        SCOPED_TRACE(c.typed);
        const std::string error = errorOf<EDataError>([&] { t.setText("VAT", c.typed); });
        EXPECT_EQ(error, c.message);
        if (!c.stored)
            EXPECT_TRUE(t.isNull("VAT"));
        else
            EXPECT_EQ(t.text("VAT"), std::string(c.stored) == "!" ? "C" : c.stored);
    }
}

TEST(TDM, KindOfSaleAndKindOfPriceConversions) {
    Fixture f;
    Table& g = f.dm.MDGrupy;
    g.append();
    const std::string sprzMessage =
        " nie jest prawidłową wartością pola \"Rodzaj Sprz.\". Dozwolone wartości to "
        "Normalna i Natychmiast..";
    struct Case {
        const char* typed;
        const char* stored; // nullptr: cleared
        bool refused;
    } sprz[] = {{"Normalna", "0", false},     {"No", "0", false},   {"nO", "0", false},
                {"Natychmiast.", "1", false}, {"nA", "1", false},   {"N", nullptr, true},
                {"Nic", nullptr, true},       {"", nullptr, false}, {"xą", nullptr, true}};
    // The text is matched case-insensitively as a prefix of a name. "N" fits both Normalna and
    // Natychmiast. and is refused, like "Nic", which fits neither. An empty text clears the field.
    for (const auto& c : sprz) {
        g.setString("RodzajSprz", "1");
        const std::string error = errorOf<EDataError>([&] { g.setText("RodzajSprz", c.typed); });
        EXPECT_EQ(error, c.refused ? "\"" + std::string(c.typed) + "\"" + sprzMessage : "") << c.typed;
        if (c.stored)
            EXPECT_EQ(g.text("RodzajSprz"), c.stored) << c.typed;
        else
            EXPECT_TRUE(g.isNull("RodzajSprz")) << c.typed;
    }
    g.setString("RodzajSprz", "1");
    EXPECT_EQ(g.displayText("RodzajSprz"), "Natychmiast.");
    // A stored code without a name displays as empty here, unlike RodzajCeny below.
    g.setString("RodzajSprz", "7");
    EXPECT_EQ(g.displayText("RodzajSprz"), "");

    Table& k = f.dm.MDKodyWKasie;
    k.append();
    const std::string cenyMessage =
        " nie jest prawidłową wartością pola \"Rodzaj Ceny\". Dozwolone wartości to "
        "Program. i Wprowadz..";
    // A single letter is enough when only one name starts with it, so "W" gives 1.
    const Case ceny[] = {{"wprowadz", "1", false},
                         {"W", "1", false},
                         {"program.", "0", false},
                         {"X", nullptr, true},
                         {"", nullptr, false}};
    for (const auto& c : ceny) {
        k.setString("RodzajCeny", "0");
        const std::string error = errorOf<EDataError>([&] { k.setText("RodzajCeny", c.typed); });
        EXPECT_EQ(error, c.refused ? "\"" + std::string(c.typed) + "\"" + cenyMessage : "") << c.typed;
        if (c.stored)
            EXPECT_EQ(k.text("RodzajCeny"), c.stored) << c.typed;
        else
            EXPECT_TRUE(k.isNull("RodzajCeny")) << c.typed;
    }
    // The document reader's default goes through the conversion.
    k.setText("RodzajCeny", k.fieldDef("RodzajCeny").defaultText);
    EXPECT_EQ(k.displayText("RodzajCeny"), "Wprowadz.");
    k.setNull("RodzajCeny");
    EXPECT_EQ(k.displayText("RodzajCeny"), "");
    k.setString("RodzajCeny", "5");
    // For RodzajCeny an unknown stored code makes displayText raise an EZelnyError, which the
    // default errorOf catches.
    EXPECT_EQ(errorOf([&] { k.displayText("RodzajCeny"); }), "Cos nie tak");
}

TEST(TDM, PriceAndLimitRanges) {
    Fixture f;
    Table& g = f.dm.MDGrupy;
    g.append();
    // This profile keeps the default number format, so the limit in the message is printed with a
    // dot, "999999.99".
    EXPECT_EQ(errorOf([&] { g.setText("Cena", "999999.99"); }), "");
    EXPECT_EQ(errorOf([&] { g.setText("Cena", "1000000"); }),
              "1000000 nie jest poprawną wartością pola \"Cena\".  Dopuszczalna wartość jest z zakresu 0 do "
              "999999.99");
    EXPECT_NE(errorOf([&] { g.setText("Cena", "-1"); }), "");
    // Both refused prices left the last accepted value.
    EXPECT_EQ(g.text("Cena"), "999999.99");
    EXPECT_EQ(errorOf([&] { g.setText("Limit", "0"); }), "");
    EXPECT_EQ(errorOf([&] { g.setText("Limit", "8"); }), "");
    EXPECT_EQ(errorOf([&] { g.setText("Limit", "9"); }),
              "9 nie jest poprawną wartością pola \"Limit\".  Dopuszczalna wartość jest z zakresu 0 do 8");
}

namespace {

// One expected outcome of a record check, both as the colour and as the raised message.
struct CheckCase {
    ModelConfig model;
    int numer;
    int other;       // codes: Grupa (-1: empty)
    const char* vat; // groups only
    RowColour colour;
    const char* message;
};

} // namespace

TEST(TDM, GroupRecordCheck) {
    const CheckCase cases[] = {
        {depositGroups, 9, 0, "+", RowColour::Deposit, ""},
        {depositGroups, 10, 0, "-", RowColour::Deposit, ""},
        {depositGroups, 9, 0, "A", RowColour::Error,
         "Grupa 9. musi być grupą wydania kaucji (pole VAT musi mieć wartość \"+\")"},
        {depositGroups, 10, 0, "+", RowColour::Error,
         "Grupa 10. musi być grupą zwrotów kaucji (pole VAT musi mieć wartość \"-\")"},
        {depositGroups, 3, 0, "-", RowColour::Error,
         "Grupy o numerach innych niż 9 i 10 nie mogą być grupami kaucji (pole VAT nie może mieć wartości "
         "\"+\", "
         "\"-\")"},
        {depositGroups, 3, 0, "A", RowColour::Normal, ""},
        // A letter outside the set replaces the deposit message.
        {depositGroups, 9, 0, "G", RowColour::Error,
         "\"G\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do F, Z, + oraz -."},
        {depositGroups, 21, 0, "A", RowColour::Error,
         "\"21\" nie może być wartością pola \"Numer\". Dozwolona wartość jest z zakresu 1 do 20"},
        {depositGroups, 9, 0, nullptr, RowColour::Normal, ""},
        {model275, 9, 0, "A", RowColour::Normal, ""},
        {model275, 30, 0, "G", RowColour::Error,
         "\"G\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do F oraz Z."},
        {model275, 5, 0, "?", RowColour::Error,
         "\"?\" nie jest prawidłową wartością pola VAT. Dozwolonymi wartościami są A do F oraz Z."},
        {model237, 20, 0, "G", RowColour::Normal, ""},
        {model237, 21, 0, "G", RowColour::Error,
         "\"21\" nie może być wartością pola \"Numer\". Dozwolona wartość jest z zakresu 1 do 20"},
    };
    for (const auto& c : cases) {
        Fixture f(c.model);
        f.dm.MDGrupy.append();
        f.dm.MDGrupy.setInteger("Numer", c.numer);
        if (c.vat)
            f.dm.MDGrupy.setString("VAT", c.vat);
        else
            f.dm.MDGrupy.setNull("VAT");
        SCOPED_TRACE(std::to_string(c.numer) + " " + (c.vat ? c.vat : "-"));
        // With false the check only returns the colour. With true it raises the message of the
        // same finding, and "" means it raised nothing. A VAT outside the allowed set is reported
        // instead of the deposit rule.
        EXPECT_EQ(f.dm.CheckGroupRecord(false), c.colour);
        EXPECT_EQ(errorOf([&] { f.dm.CheckGroupRecord(true); }), c.message);
    }
    // A fresh record with nothing set passes even when asked to raise.
    Fixture empty;
    empty.dm.MDGrupy.append();
    EXPECT_EQ(empty.dm.CheckGroupRecord(true), RowColour::Normal);
}

TEST(TDM, CodeAndDepositRecordChecks) {
    // With depositGroups, a code in group 9 or 10 is a deposit and its number must be at most 50.
    // Any other code must be at least 51. Without a Grupa no deposit rule applies. The number and
    // group limits come from the model.
    const CheckCase cases[] = {
        {depositGroups, 50, 10, nullptr, RowColour::Deposit, ""},
        {depositGroups, 1, 9, nullptr, RowColour::Deposit, ""},
        {depositGroups, 51, 10, nullptr, RowColour::Error, "Numer kaucji nie może być większy niż 50."},
        {depositGroups, 50, 4, nullptr, RowColour::Error,
         "Numer kodu (nie będącego kaucją) nie może być mniejszy niż 51."},
        {depositGroups, 51, 4, nullptr, RowColour::Normal, ""},
        {depositGroups, 50, -1, nullptr, RowColour::Normal, ""},
        {depositGroups, 1001, -1, nullptr, RowColour::Error,
         "\"1001\" nie może być wartością pola \"Numer\". Dozwolona wartość jest z zakresu 1 do 1000"},
        {depositGroups, 60, 21, nullptr, RowColour::Error,
         "\"21\" nie może być wartością pola \"Grupa\". Dozwolona wartość jest z zakresu 1 do 20"},
        {version235B, 940, 20, nullptr, RowColour::Normal, ""},
        {version235B, 941, 1, nullptr, RowColour::Error,
         "\"941\" nie może być wartością pola \"Numer\". Dozwolona wartość jest z zakresu 1 do 940"},
        {version235B, 5, 10, nullptr, RowColour::Normal, ""},
        {model275, 3500, 30, nullptr, RowColour::Normal, ""},
    };
    for (const auto& c : cases) {
        Fixture f(c.model);
        f.dm.MDKody.append();
        f.dm.MDKody.setInteger("Numer", c.numer);
        // -1 leaves Grupa null.
        if (c.other >= 0) f.dm.MDKody.setInteger("Grupa", c.other);
        SCOPED_TRACE(std::to_string(c.numer) + "/" + std::to_string(c.other));
        EXPECT_EQ(f.dm.CheckCodeRecord(false), c.colour);
        EXPECT_EQ(errorOf([&] { f.dm.CheckCodeRecord(true); }), c.message);
    }

    Fixture b(version235B);
    b.dm.MDKaucje.append();
    b.dm.MDKaucje.setInteger("Numer", 30);
    EXPECT_EQ(b.dm.CheckDepositRecord(false), RowColour::Normal);
    b.dm.MDKaucje.setInteger("Numer", 31);
    EXPECT_EQ(b.dm.CheckDepositRecord(false), RowColour::Error);
    EXPECT_EQ(errorOf([&] { b.dm.CheckDepositRecord(true); }),
              "\"31\" nie może być wartością pola \"Numer\". Dozwolona wartość jest z zakresu 1 do 30");
    // A null Numer passes the deposit check.
    b.dm.MDKaucje.setNull("Numer");
    EXPECT_EQ(b.dm.CheckDepositRecord(true), RowColour::Normal);

    b.dm.MDKody.append();
    // An empty Numer is checked as 0 and passes.
    EXPECT_EQ(b.dm.CheckCodeNumber(true), RowColour::Normal); // empty counts as 0
    b.dm.MDKody.setInteger("Numer", 941);
    EXPECT_EQ(b.dm.CheckCodeNumber(false), RowColour::Error);
}

TEST(TDM, CheckAllStopsOnTheOffendingRecord) {
    Fixture f(version235B);
    // 941 exceeds version235B's limit and sits at row 1. The cursor starts elsewhere to show that
    // CheckAll stops there.
    for (int n : {5, 941, 3})
        f.code(n, 1);
    f.dm.MDKody.moveTo(2);
    const RecordCheck check = [&](bool raise) { return f.dm.CheckCodeRecord(raise); };
    // A failed CheckAll leaves the cursor on the offending record, re-enables controls, and stores
    // the table and a bookmark of the record in LastCheckStop.
    EXPECT_EQ(errorOf([&] { f.dm.CheckAll(f.dm.MDKody, nullptr, check); }),
              "\"941\" nie może być wartością pola \"Numer\". Dozwolona wartość jest z zakresu 1 do 940");
    EXPECT_EQ(f.dm.MDKody.asInteger("Numer"), 941);
    EXPECT_FALSE(f.dm.MDKody.controlsDisabled());
    EXPECT_EQ(f.dm.LastCheckStop.table, &f.dm.MDKody);
    EXPECT_EQ(f.dm.LastCheckStop.record, f.dm.MDKody.bookmarkAt(1));

    f.dm.MDKody.edit();
    f.dm.MDKody.setInteger("Numer", 7);
    f.dm.MDKody.post();
    // The table is now 5,7,3,8,7,9. The duplicate is found at the second 7, row 4, not at the
    // first.
    f.code(8, 1);
    f.code(7, 1);
    f.code(9, 1);
    f.dm.MDKody.moveTo(0);
    EXPECT_EQ(errorOf([&] { f.dm.CheckAll(f.dm.MDKody, nullptr, check); }), "Numery nie mogą się powtarzać.");
    EXPECT_EQ(f.dm.MDKody.currentRow(), 4); // the second 7
    EXPECT_EQ(f.dm.LastCheckStop.record, f.dm.MDKody.bookmarkAt(4));
    f.dm.MDKody.moveTo(4);
    f.dm.MDKody.remove();
    f.dm.CheckAll(f.dm.MDKody, nullptr, check);
    // A passing run clears LastCheckStop.
    EXPECT_EQ(f.dm.LastCheckStop.table, nullptr); // a check that passes stops nowhere
}

TEST(TDM, CheckAllRestoresThePositionAndWalksASelectionInOrder) {
    Fixture f(model275);
    for (int n : {1, 2, 3, 4})
        f.code(n, 1);
    f.dm.MDKody.moveTo(2);
    std::vector<std::int64_t> visited;
    const RecordCheck record = [&](bool raise) {
        // CheckAll always asks the check to raise. Over the whole table it visits rows in order
        // and puts the cursor back on row 2 afterwards.
        EXPECT_TRUE(raise);
        visited.push_back(f.dm.MDKody.asInteger("Numer"));
        return RowColour::Normal;
    };
    f.dm.CheckAll(f.dm.MDKody, nullptr, record);
    EXPECT_EQ(visited, (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(f.dm.MDKody.currentRow(), 2);

    std::vector<Bookmark> selection{f.dm.MDKody.bookmarkAt(3), f.dm.MDKody.bookmarkAt(0),
                                    f.dm.MDKody.bookmarkAt(1)};
    f.dm.MDKody.moveTo(1);
    // The selection lists rows 3, 0, 1. Row 1 (Numer 2) is removed, so the walk visits 4 then 1,
    // in selection order, and skips the gone record.
    f.dm.MDKody.remove(); // the selected record 2 is gone
    visited.clear();
    f.dm.CheckAll(f.dm.MDKody, &selection, record);
    EXPECT_EQ(visited, (std::vector<std::int64_t>{4, 1}));

    // The remembered record deleted by the check itself: back to the first.
    f.dm.MDKody.moveTo(1);
    // The remembered record, Numer 3 at row 1, is deleted by the check itself, so CheckAll cannot
    // return to it and falls back to row 0.
    f.dm.CheckAll(f.dm.MDKody, nullptr, [&](bool) {
        if (f.dm.MDKody.asInteger("Numer") == 3) f.dm.MDKody.remove();
        return RowColour::Normal;
    });
    EXPECT_EQ(f.dm.MDKody.currentRow(), 0);

    // A repeat outside the selection is not looked at.
    f.code(1, 1);
    std::vector<Bookmark> one{f.dm.MDKody.bookmarkAt(0)};
    EXPECT_NO_THROW(f.dm.CheckAll(f.dm.MDKody, &one, nullptr));
    Fixture empty;
    EXPECT_NO_THROW(empty.dm.CheckAll(empty.dm.MDKody, nullptr, nullptr));
}

TEST(TDM, LoadingAcceptsAnyLetterAndTheCheckThenRefusesIt) {
    Fixture f(model275);
    f.dm.MDGrupy.append();
    f.dm.MDGrupy.setInteger("Numer", 1);
    {
        // LoadingScope sets Loading for its lifetime and clears it at the end, so "G" is accepted
        // in model275 only inside the scope.
        LoadingScope loading(f.dm);
        f.dm.MDGrupy.setText("VAT", "G");
    }
    EXPECT_FALSE(f.dm.Loading);
    f.dm.MDGrupy.post();
    // The stored letter is still refused later by the group check, both alone and through
    // CheckAll.
    EXPECT_EQ(f.dm.CheckGroupRecord(false), RowColour::Error);
    EXPECT_NE(errorOf([&] {
                  f.dm.CheckAll(f.dm.MDGrupy, nullptr, [&](bool r) { return f.dm.CheckGroupRecord(r); });
              }),
              "");
}

TEST(TDM, ConfirmClearAllEmptiesOnlyOnYes) {
    for (auto answer : {Dialogs::Answer::No, Dialogs::Answer::Cancel, Dialogs::Answer::Yes}) {
        Fixture f;
        test::FakeDialogs dialogs;
        // FakeDialogs answers the one question from the queued answers and records it, marking it
        // as destructive.
        dialogs.answers.push_back(answer);
        f.code(60, 1);
        f.dm.Modified = false;
        // The pending insert of 61 is cancelled by ConfirmClearAll, so on No or Cancel only the
        // posted code 60 remains.
        f.dm.MDKody.append(); // a pending insert is cancelled, not posted
        f.dm.MDKody.setInteger("Numer", 61);
        const bool cleared = f.dm.ConfirmClearAll(dialogs, "kody", f.dm.MDKody);
        ASSERT_EQ(dialogs.questions, std::vector<std::string>{"Czy chcesz usunąć wszystkie kody ?"});
        EXPECT_EQ(dialogs.destructiveQuestions, dialogs.questions); // "Nie" is the default
        EXPECT_EQ(cleared, answer == Dialogs::Answer::Yes);
        EXPECT_EQ(f.dm.MDKody.isEmpty(), cleared);
        // Modified stays false in every case, including when the table was cleared.
        EXPECT_FALSE(f.dm.Modified);
    }
}
