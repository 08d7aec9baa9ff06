/*
 * Exercises the in-memory Table: field validation and its messages, text conversion and display
 * formatting, the insert/edit/post/cancel states, cursor walks, bookmarks, sorting, bulk removal,
 * observer notification while suspended, and the strict number parsers. Every test builds its own
 * table from makeTable, so no state is shared between tests. addRow is the append, set, post
 * sequence most tests use to fill a table. numbers reads the Numer column in row order so a whole
 * order can be compared at once. dataError turns an EDataError into its message, and Recorder logs
 * each observer callback as a short string so the order of events can be asserted.
 */
#include "data/NumberText.h"
#include "data/Table.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace zelny;

namespace {

// Six fields covering each kind the tests need. The expectations below show that Numer is required
// and limited to 1..30, Nazwa holds at most four characters, and Cena is limited to 0..999999.99.
// Ilosc has the display format "##,##0.000". Duzy and Maly have no range of their own.
Table makeTable() {
    return Table("T",
                 {
                     makeField("Numer", FieldKind::SmallInt, 0, true, "1", 1, 30, "Numer", 5, "", 2),
                     makeField("Nazwa", FieldKind::String, 4, false, "", 0, 0, "", 16, "", 16),
                     makeField("Cena", FieldKind::Currency, 0, false, "0", 0, 999999.99, "Cena", 10, "", 9),
                     makeField("Ilosc", FieldKind::Float, 0, false, "0", 0, 0, "Ilość", 10, "##,##0.000", 9),
                     makeField("Duzy", FieldKind::Integer, 0, false, "", 0, 0, "Duży", 6, "", 0),
                     makeField("Maly", FieldKind::SmallInt, 0, false, "", 0, 0, "Mały", 6, "", 0),
                 });
}

// post runs the field checks, so a numer outside 1..30 makes it throw and leaves the record being
// inserted.
void addRow(Table& t, int numer, const char* nazwa = nullptr) {
    t.append();
    t.setInteger("Numer", numer);
    if (nazwa) t.setString("Nazwa", nazwa);
    t.post();
}

// Takes a const table and reads by row index, so it does not depend on or change the cursor.
std::vector<std::int64_t> numbers(const Table& t) {
    std::vector<std::int64_t> out;
    for (int r = 0; r < t.recordCount(); ++r)
        out.push_back(t.integerAt(r, "Numer"));
    return out;
}

// Only EDataError is caught; any other exception escapes and fails the test. "(no error)" keeps a
// missing error distinct from an empty message.
std::string dataError(const std::function<void()>& f) {
    try {
        f();
    } catch (const EDataError& e) {
        return e.what();
    }
    return "(no error)";
}

// Appends one string per callback, e.g. "ins 0", so tests can compare the exact sequence the table
// sends.
struct Recorder : TableObserver {
    std::vector<std::string> events;
    void rowInserted(int r) override { events.push_back("ins " + std::to_string(r)); }
    void rowRemoved(int r) override { events.push_back("rem " + std::to_string(r)); }
    void rowChanged(int r) override { events.push_back("chg " + std::to_string(r)); }
    void currentRowChanged(int r) override { events.push_back("cur " + std::to_string(r)); }
    void tableReset() override { events.push_back("reset"); }
};

} // namespace

// The table uses ',' as its decimal separator, so range limits in messages are printed with a
// comma and without trailing zeros, e.g. "999999,99".
TEST(Table, TheFourTableLayerMessagesWithLabelsAndShortestNumbers) {
    Table t = makeTable();
    t.setNumberFormat(NumberFormat::withDecimal(','));
    t.append();
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"Numer", "31",
         "31 nie jest poprawną wartością pola \"Numer\".  Dopuszczalna wartość jest z zakresu 1 do 30"},
        {"Numer", "0",
         "0 nie jest poprawną wartością pola \"Numer\".  Dopuszczalna wartość jest z zakresu 1 do 30"},
        {"Numer", "1x", "\"1x\" nie jest poprawną wartością całkowitoliczbową dla pola \"Numer\""},
        {"Numer", "1,5", "\"1,5\" nie jest poprawną wartością całkowitoliczbową dla pola \"Numer\""},
        {"Cena", "1000000",
         "1000000 nie jest poprawną wartością pola \"Cena\".  Dopuszczalna wartość jest z zakresu 0 do "
         "999999,99"},
        {"Cena", "-1",
         "-1 nie jest poprawną wartością pola \"Cena\".  Dopuszczalna wartość jest z zakresu 0 do 999999,99"},
        {"Cena", "12,3,4", "\"12,3,4\" nie jest poprawną wartością zmniennoprzecinkową dla pola \"Cena\""},
        {"Ilosc", "abc", "\"abc\" nie jest poprawną wartością zmniennoprzecinkową dla pola \"Ilość\""},
        {"Ilosc", "inf", "\"inf\" nie jest poprawną wartością zmniennoprzecinkową dla pola \"Ilość\""},
        // Without a range of their own the kinds' storage limits apply.
        {"Maly", "40000",
         "40000 nie jest poprawną wartością pola \"Mały\".  Dopuszczalna wartość jest z zakresu -32768 do "
         "32767"},
        {"Duzy", "99999999999",
         "99999999999 nie jest poprawną wartością pola \"Duży\".  Dopuszczalna wartość jest z "
         "zakresu -2147483648 do 2147483647"},
    };
    // Numer is reset to 5 before each case, so the check after the loop shows that no refused
    // value overwrote it.
    for (const auto& c : cases) {
        t.setInteger("Numer", 5);
        EXPECT_EQ(dataError([&] { t.setText(c.field, c.text); }), c.message) << c.field << " " << c.text;
    }
    // A refused value leaves the old one in place.
    EXPECT_EQ(t.asInteger("Numer"), 5);

    // Clearing the required field lets it be set but makes post refuse. The table stays in Insert
    // so the record can still be corrected.
    t.setNull("Numer");
    EXPECT_EQ(dataError([&] { t.post(); }), "Pole \"Numer\" musi posiadać wartość");
    EXPECT_EQ(t.state(), TableState::Insert);
}

// Currency is stored in units of 1/10000, so "999999.99" gives 9999999900 and "12,3456" gives
// 123456. " 0,00005 " is trimmed and half a unit rounds up to 1. Either separator is accepted
// whatever the number format.
TEST(Table, TextConversionsAcceptEitherDecimalSeparatorAndKeepNullApart) {
    Table t = makeTable();
    t.append();
    t.setText("Cena", "999999.99");
    EXPECT_EQ(t.asCurrency("Cena").units, 9999999900);
    t.setText("Cena", "12,3456");
    EXPECT_EQ(t.asCurrency("Cena").units, 123456);
    t.setText("Cena", " 0,00005 ");
    EXPECT_EQ(t.asCurrency("Cena").units, 1);
    t.setText("Ilosc", "2.5");
    EXPECT_DOUBLE_EQ(t.asFloat("Ilosc"), 2.5);
    t.setText("Numer", " 7 ");
    EXPECT_EQ(t.asInteger("Numer"), 7);

    // "0" is a value and not null. An empty text makes the field null, but setString with ""
    // stores an empty string. Reading a null gives 0 or "".
    t.setText("Cena", "0");
    EXPECT_FALSE(t.isNull("Cena"));
    t.setText("Cena", "");
    EXPECT_TRUE(t.isNull("Cena"));
    t.setString("Nazwa", "");
    EXPECT_FALSE(t.isNull("Nazwa"));
    t.setText("Nazwa", "");
    EXPECT_TRUE(t.isNull("Nazwa"));
    EXPECT_EQ(t.asInteger("Cena"), 0);
    EXPECT_EQ(t.text("Nazwa"), "");
}

// The limit counts characters, not bytes: "Żółw" is eight bytes of UTF-8 and still fits in four
// characters.
TEST(Table, TextsTooLongOrOutsideTheCodePageAreRefused) {
    Table t = makeTable();
    t.append();
    t.setText("Nazwa", "Żółw"); // four characters, eight bytes
    EXPECT_EQ(t.text("Nazwa"), "Żółw");
    EXPECT_EQ(dataError([&] { t.setText("Nazwa", "Żółwi"); }),
              "Tekst \"Żółwi\" jest za długi dla pola \"Nazwa\": najwyżej 4 znaków.");
    // The refusal message names the character the code page cannot hold and the field. The value
    // stays the one set before.
    const std::string euro = dataError([&] { t.setText("Nazwa", "a€☃"); });
    EXPECT_NE(euro.find("☃"), std::string::npos) << euro;
    EXPECT_NE(euro.find("(pole \"Nazwa\")"), std::string::npos) << euro;
    EXPECT_EQ(t.text("Nazwa"), "Żółw");
}

// The Polish format groups with a no-break space. Currency shows two decimals and the " zł"
// suffix, and Ilosc follows its "##,##0.000" format. text keeps the shortest form, "1234,5".
TEST(Table, DisplayTextUsesMoneyAndTheDisplayFormat) {
    Table t = makeTable();
    t.setNumberFormat(NumberFormat::polish());
    t.append();
    t.setText("Cena", "1234,5");
    t.setText("Ilosc", "-1234567,25");
    EXPECT_EQ(t.displayText("Cena"), "1\u00A0234,50 zł");
    EXPECT_EQ(t.displayText("Ilosc"), "-1\u00A0234\u00A0567,250");
    EXPECT_EQ(t.text("Cena"), "1234,5");
}

TEST(Table, EditPostCancelInsertAndDelete) {
    Table t = makeTable();
    int posts = 0, inserts = 0;
    // The after-insert hook runs for both append and insert and may set values. Both hooks run
    // once per record, so three records give three of each.
    t.setAfterPost([&](Table&) { ++posts; });
    t.setAfterInsert([&](Table& tt) {
        ++inserts;
        tt.setString("Nazwa", "nowy");
    });
    addRow(t, 1);
    addRow(t, 3);
    EXPECT_EQ(t.text("Nazwa"), "nowy");
    // insert places the new record before the cursor's record, so 2 goes between 1 and 3.
    t.moveTo(1);
    t.insert(); // before the current record
    t.setInteger("Numer", 2);
    t.post();
    EXPECT_EQ(numbers(t), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(inserts, 3);

    // cancel on an edit restores the old value. cancel on an append drops the record, and the
    // cursor then reads Numer 3, the last record.
    t.edit();
    t.setInteger("Numer", 20);
    t.cancel();
    EXPECT_EQ(t.asInteger("Numer"), 2);
    t.append();
    t.cancel();
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.asInteger("Numer"), 3);

    // Moving the cursor posts a pending edit.
    t.first();
    t.edit();
    t.setInteger("Numer", 10);
    // Moving while editing posts the edit first, so next leaves the table in Browse with 10
    // stored.
    t.next();
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_EQ(numbers(t), (std::vector<std::int64_t>{10, 2, 3}));

    // Removing the middle record leaves the cursor on the record that took its place. Removing the
    // last one moves the cursor to the record before it.
    t.remove();
    EXPECT_EQ(numbers(t), (std::vector<std::int64_t>{10, 3}));
    EXPECT_EQ(t.asInteger("Numer"), 3);
    t.remove();
    EXPECT_EQ(t.asInteger("Numer"), 10);                      // the last went: the cursor moved up
    // Setting a value outside Insert or Edit is a logic_error, not an EDataError.
    EXPECT_THROW(t.setInteger("Numer", 1), std::logic_error); // not editing
    // After clear, currentRow is -1 and eof is true.
    t.clear();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.currentRow(), -1);
    EXPECT_TRUE(t.eof());
}

// PendingAppend starts an append and cancels the record when the scope ends unless post succeeded.
// The error itself still leaves the scope. In every case the table ends in Browse, and when no
// record was added the cursor is back on its former record.
TEST(PendingAppend, CancelsTheRecordUnlessPostedAndLetsTheErrorThrough) {
    struct Case {
        const char* what;
        std::function<void(Table&, PendingAppend&)> body;
        const char* error; // the kind that leaves the scope, "" for none
        std::vector<std::int64_t> numbers;
    } cases[] = {
        {"a refused value while filling",
         [](Table& t, PendingAppend&) {
             t.setString("Nazwa", "nowy");
             // 31 is outside Numer's range, so the set throws and the half-filled record is
             // cancelled.
             t.setInteger("Numer", 31);
         },
         "data", {1, 2}},
        {"a refused post",
         [](Table& t, PendingAppend& record) {
             t.setString("Nazwa", "nowy");
             // Numer was never set, so this post is refused and the record is cancelled.
             record.post();
         },
         "data", {1, 2}},
        {"another error while filling",
         [](Table& t, PendingAppend&) {
             t.setInteger("Numer", 3);
             throw std::runtime_error("przerwano");
         },
         "other", {1, 2}},
        {"a posted record", [](Table& t, PendingAppend& record) {
             t.setInteger("Numer", 3);
             record.post();
         },
         "", {1, 2, 3}},
        {"an error after the post",
         [](Table& t, PendingAppend& record) {
             t.setInteger("Numer", 3);
             // Once posted, the record stays even though an error follows.
             record.post();
             throw std::runtime_error("przerwano");
         },
         "other", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        Table t = makeTable();
        addRow(t, 1);
        addRow(t, 2);
        const Bookmark before = t.bookmark();
        std::string error;
        try {
            PendingAppend record(t);
            EXPECT_EQ(t.state(), TableState::Insert) << c.what;
            c.body(t, record);
        } catch (const EDataError&) {
            error = "data";
        } catch (const std::runtime_error&) {
            error = "other";
        }
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(numbers(t), c.numbers) << c.what;
        EXPECT_EQ(t.state(), TableState::Browse) << c.what;
        if (c.numbers.size() == 2) {
            EXPECT_EQ(t.bookmark(), before) << c.what;
        }
    }
}

TEST(Table, WalkFirstToLastVisitsEveryRecordOnce) {
    // On an empty table first leaves eof true at once, so the body must never run.
    Table t = makeTable();
    for (t.first(); !t.eof(); t.next())
        FAIL() << "an empty table has no records";
    for (int n : {4, 5, 6})
        addRow(t, n);
    std::vector<std::int64_t> seen;
    for (t.first(); !t.eof(); t.next())
        seen.push_back(t.asInteger("Numer"));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{4, 5, 6}));
    seen.clear();
    // The backward walk ends when prior moves off the first record and bof turns true.
    for (t.last(); !t.bof(); t.prior())
        seen.push_back(t.asInteger("Numer"));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{6, 5, 4}));
}

// Bookmarks follow their record through an insert before it and a sort. After a remove they are
// reported invalid.
TEST(Table, BookmarksSurviveInsertsDeletesAndSortsAndReportTheirRecordGone) {
    Table t = makeTable();
    for (int n : {5, 3, 9})
        addRow(t, n);
    t.moveTo(1);
    const Bookmark three = t.bookmark();
    t.first();
    const Bookmark five = t.bookmark();
    t.insert();
    t.setInteger("Numer", 1);
    t.post();
    t.sort("Numer", false);
    EXPECT_EQ(numbers(t), (std::vector<std::int64_t>{1, 3, 5, 9}));
    ASSERT_TRUE(t.gotoBookmark(three));
    EXPECT_EQ(t.asInteger("Numer"), 3);
    ASSERT_TRUE(t.gotoBookmark(five));
    // The cursor was on 5, so after the remove it sits on 9, which took its row. The failed jump
    // below must leave it there.
    t.remove();
    EXPECT_FALSE(t.bookmarkValid(five));
    EXPECT_FALSE(t.gotoBookmark(five));
    EXPECT_EQ(t.asInteger("Numer"), 9); // a failed jump leaves the cursor
    // rowOf gives the bookmark's current row: in 1,3,9 the record 3 is at row 1.
    EXPECT_EQ(t.rowOf(three), 1);
}

TEST(Table, SortsOnSeveralFieldsStablyWithOptionalCaseFolding) {
    Table t = makeTable();
    const std::pair<int, const char*> rows[] = {{1, "b"},     {2, "A"}, {3, "a"}, {4, "B"},
                                                {5, nullptr}, {6, "ą"}, {7, "Ą"}};
    for (const auto& [n, name] : rows)
        addRow(t, n, name);
    // Row 3 holds Numer 4, the record the cursor must stay on after sorting.
    t.moveTo(3);
    // With case folding the null name comes first. "A"(2) and "a"(3) compare equal and keep their
    // insertion order, as do "b"(1) and "B"(4). ą and Ą fold together and come after the plain
    // letters.
    t.sort("Nazwa", true);
    // Null first; equal names keep their order; Polish letters fold too.
    EXPECT_EQ(numbers(t), (std::vector<std::int64_t>{5, 2, 3, 1, 4, 6, 7}));
    EXPECT_EQ(t.asInteger("Numer"), 4); // the cursor stays on its record
    // Without folding, code-point order puts A and B before a and b, and Ą (7) before ą (6).
    t.sort("Nazwa;Numer", false);       // by code point: capitals first
    EXPECT_EQ(numbers(t), (std::vector<std::int64_t>{5, 2, 4, 3, 1, 7, 6}));
    // Spaces around the names in the ';'-separated field list are ignored.
    t.sort(" Nazwa ; Numer ", true);
    EXPECT_EQ(numbers(t), (std::vector<std::int64_t>{5, 2, 3, 1, 4, 6, 7}));
}

TEST(Table, RemoveRowsDeletesTogetherAndKeepsTheCursorNearby) {
    Table t = makeTable();
    for (int n = 1; n <= 6; ++n)
        addRow(t, n);
    // The cursor is on Numer 3, one of the rows removed below.
    t.moveTo(2);
    // Row indices may come in any order. They refer to rows before the removal, so Numer 3, 4 and
    // 5 go and the cursor lands on 6.
    t.removeRows({4, 2, 3});
    EXPECT_EQ(numbers(t), (std::vector<std::int64_t>{1, 2, 6}));
    EXPECT_EQ(t.asInteger("Numer"), 6);
    // Removing 6, the last record, moves the cursor to 2, the record before it.
    t.removeRows({2});
    EXPECT_EQ(t.asInteger("Numer"), 2);
}

TEST(Table, ObserversAreToldEachChangeOrOneResetAfterSuspension) {
    Table t = makeTable();
    Recorder r;
    t.addObserver(&r);
    // One posted append is told as the insert, then the cursor move, then the change.
    addRow(t, 1);
    EXPECT_EQ(r.events, (std::vector<std::string>{"ins 0", "cur 0", "chg 0"}));
    r.events.clear();
    t.edit();
    t.setInteger("Numer", 2);
    t.post();
    EXPECT_EQ(r.events, (std::vector<std::string>{"chg 0"}));
    r.events.clear();

    // Suspension nests as a count. Changes are held back until the outermost enableControls and
    // are then told as one reset.
    t.disableControls();
    t.disableControls();
    for (int n = 3; n < 10; ++n)
        addRow(t, n);
    t.first();
    t.remove();
    t.enableControls();
    EXPECT_TRUE(r.events.empty());
    t.enableControls();
    EXPECT_EQ(r.events, (std::vector<std::string>{"reset"}));
    r.events.clear();

    {
        // A suspension in which nothing happened ends without any event.
        ControlsDisabled quiet(t); // nothing happens: nothing to tell
    }
    EXPECT_TRUE(r.events.empty());

    // A walk that only moves the cursor tells where it ended, or nothing when
    // it put the cursor back: a view keeps its open editor and selection.
    // Values changed on the way are told row by row.
    t.moveTo(2);
    r.events.clear();
    {
        ControlsDisabled quiet(t);
        // CursorKeeper puts the cursor back at the end of its scope, so the whole walk is told as
        // nothing.
        CursorKeeper keeper(t);
        for (t.first(); !t.eof(); t.next()) {
        }
    }
    EXPECT_TRUE(r.events.empty());
    {
        ControlsDisabled quiet(t);
        // Only the final position is told, as one cursor event.
        t.last();
    }
    EXPECT_EQ(r.events, (std::vector<std::string>{"cur " + std::to_string(t.recordCount() - 1)}));
    t.moveTo(2);
    r.events.clear();
    {
        ControlsDisabled quiet(t);
        // The table now holds 3..9, so Numer 5 is at row 2 and 7 at row 4. Each edit is posted by
        // the next move. The cursor is put back on row 2, so no cursor event is expected, only the
        // listed change events.
        for (t.first(); !t.eof(); t.next())
            if (t.asInteger("Numer") == 5 || t.asInteger("Numer") == 7) {
                t.edit();
                t.setInteger("Numer", t.asInteger("Numer") + 10);
            }
        t.moveTo(2);
    }
    EXPECT_EQ(r.events, (std::vector<std::string>{"chg 2", "chg 3", "chg 4"}));
    r.events.clear();
    // After removal the observer is told nothing more.
    t.removeObserver(&r);
    addRow(t, 30);
    EXPECT_TRUE(r.events.empty());
}

TEST(NumberText, ParsesIntegersRealsAndCurrencyStrictly) {
    // parseInteger takes one optional sign. It refuses two signs, inner spaces and values that do
    // not fit.
    EXPECT_EQ(parseInteger("+12"), 12);
    EXPECT_EQ(parseInteger("-0"), 0);
    EXPECT_FALSE(parseInteger("+-1"));
    EXPECT_FALSE(parseInteger("1 2"));
    EXPECT_FALSE(parseInteger("99999999999999999999"));
    // parseReal takes an exponent and either separator, with digits on only one side. It refuses a
    // lone separator, an exponent without digits, and nan.
    EXPECT_EQ(parseReal("1E3"), 1000.0);
    EXPECT_EQ(parseReal(",5"), 0.5);
    EXPECT_EQ(parseReal("5."), 5.0);
    EXPECT_FALSE(parseReal("."));
    EXPECT_FALSE(parseReal("1e"));
    EXPECT_FALSE(parseReal("nan"));
    // -0,99995 is -9999.5 units and rounds away from zero to -10000. "1e2" is 100, or 1000000
    // units. Too large a value and hex are refused.
    EXPECT_EQ(parseCurrency("-0,99995")->units, -10000);
    EXPECT_EQ(parseCurrency("1e2")->units, 1000000);
    EXPECT_FALSE(parseCurrency("99999999999999999"));
    EXPECT_FALSE(parseCurrency("0x10"));
}
