// Enter in the editors (a record after the current one) and the editors'
// commands around the read and send steps, with a scripted person.
#include "support/FakeDialogs.h"
#include "support/ScriptedDialogs.h"
#include "common/Errors.h"
#include "exchange/EditorCommands.h"

#include <gtest/gtest.h>

using namespace zelny;
using namespace zelny::test;

namespace {

// Tests switch models through profile.ApplyModel. The data module is built from that profile, and
// the exchange files go to the test temp folder.
struct Editors : ::testing::Test {
    ModelProfile profile{ModelConfig{1, 0, true}}; // ER-A275P: 30 groups, 3500 codes, 50 deposits
    TDM dm{profile};
    FakeDialogs dialogs;
    ExchangeFileNames files = makeExchangeFileNames(::testing::TempDir(), 4242);

    // Appends and posts a group with a fixed limit, sale kind and price, so tests can see which of
    // these Enter copies.
    void group(int number, const char* vat, const char* name = "X") {
        Table& t = dm.MDGrupy;
        t.append();
        t.setInteger("Numer", number);
        t.setText("Nazwa", name);
        t.setText("VAT", vat);
        t.setInteger("Limit", 3);
        t.setText("RodzajSprz", "Natychmiast.");
        t.setText("Cena", "2.5");
        t.post();
    }
    // Lists each record's Numer in row order, showing where an added record was placed.
    std::vector<int> numbers(const Table& t) {
        std::vector<int> n;
        for (int r = 0; r < t.recordCount(); ++r)
            n.push_back(static_cast<int>(t.integerAt(r, "Numer")));
        return n;
    }
};

TEST_F(Editors, EnterOnAnEmptyGroupTable) {
    ASSERT_TRUE(AddGroup(dm, profile));
    Table& t = dm.MDGrupy;
    EXPECT_EQ(t.state(), TableState::Insert); // open for the name
    t.post();
    EXPECT_EQ(t.text("Numer"), "1");
    EXPECT_EQ(t.text("VAT"), "A");
    EXPECT_EQ(t.displayText("RodzajSprz"), "Normalna");
    EXPECT_EQ(t.text("Limit"), "8");
    EXPECT_TRUE(t.isNull("Nazwa"));
}

TEST_F(Editors, EnterCopiesVatKindAndLimitButNotNameOrPrice) {
    group(4, "B");
    group(7, "C");
    dm.MDGrupy.moveTo(0);
    ASSERT_TRUE(AddGroup(dm, profile));
    Table& t = dm.MDGrupy;
    t.post();
    // The new group takes 5, one past the current group 4, and sits between 4 and 7. VAT, kind and
    // limit come from group 4; the price resets to 0 and the name stays empty.
    EXPECT_EQ(numbers(t), (std::vector<int>{4, 5, 7}));
    EXPECT_EQ(t.currentRow(), 1);
    EXPECT_EQ(t.text("VAT"), "B");
    EXPECT_EQ(t.displayText("RodzajSprz"), "Natychmiast.");
    EXPECT_EQ(t.text("Limit"), "3");
    EXPECT_EQ(t.text("Cena"), "0");
    EXPECT_TRUE(t.isNull("Nazwa"));
}

TEST_F(Editors, EnterAddsNothingBeyondTheLimitOrBeforeTheNextNumber) {
    group(4, "A");
    group(5, "A");
    group(30, "A");
    Table& t = dm.MDGrupy;
    t.moveTo(0);
    // Group 5 already follows 4, so nothing is added and the cursor moves onto 5. At group 30 the
    // model's limit leaves no number.
    EXPECT_FALSE(AddGroup(dm, profile));
    EXPECT_EQ(t.currentRow(), 1); // on group 5
    t.moveTo(2);
    EXPECT_FALSE(AddGroup(dm, profile));
    EXPECT_EQ(numbers(t), (std::vector<int>{4, 5, 30}));
    EXPECT_EQ(t.state(), TableState::Browse);
}

TEST_F(Editors, DepositGroupsGetTheirVatSigns) {
    profile.ApplyModel(KindA235, true, 0); // deposits as groups 9 and 10
    struct Case {
        int from;
        const char* vat;
        const char* expected;
    } cases[] = {{8, "B", "+"}, {9, "+", "-"}, {10, "-", "Z"}, {2, "A", "A"}};
    // Each round starts from a single group. After 8 the new group gets '+', after 9 '-', after 10
    // 'Z', while an ordinary group copies its VAT. cancel drops the inserted record before the
    // next round.
    for (const Case& c : cases) {
        dm.MDGrupy.clear();
        group(c.from, c.vat);
        ASSERT_TRUE(AddGroup(dm, profile)) << c.from;
        EXPECT_EQ(dm.MDGrupy.text("VAT"), c.expected) << c.from;
        dm.MDGrupy.cancel();
    }
}

TEST_F(Editors, EnterOnCodes) {
    Table& t = dm.MDKody;
    ASSERT_TRUE(AddCode(dm, profile));
    EXPECT_EQ(t.text("Grupa"), "1");
    EXPECT_EQ(t.displayText("RodzajCeny"), "Wprowadz.");
    t.setText("Nazwa", "Mleko");
    t.setText("Grupa", "7");
    t.setText("RodzajCeny", "Program.");
    t.setText("Cena", "3");
    // Entering again posts the pending record before inserting, so the new record takes 2, copies
    // the group and price kind, and resets the price.
    ASSERT_TRUE(AddCode(dm, profile)); // posts the first one
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.text("Numer"), "2");
    EXPECT_EQ(t.text("Grupa"), "7");
    EXPECT_EQ(t.displayText("RodzajCeny"), "Program.");
    EXPECT_EQ(t.text("Cena"), "0");
    // With the last code at MaxCodes no number is left, so nothing is added.
    t.setInteger("Numer", profile.MaxCodes);
    t.post();
    EXPECT_FALSE(AddCode(dm, profile));
    EXPECT_EQ(t.recordCount(), 2);
}

TEST_F(Editors, EnterOnDeposits) {
    Table& t = dm.MDKaucje;
    ASSERT_TRUE(AddDeposit(dm));
    t.setInteger("Numer", 7);
    t.setText("Cena", "1.50");
    ASSERT_TRUE(AddDeposit(dm));
    EXPECT_EQ(t.text("Numer"), "8");
    EXPECT_EQ(t.text("Cena"), "0");
    // Number 50 leaves AddDeposit no room, so the count stays at 2.
    t.setInteger("Numer", 50);
    t.post();
    EXPECT_FALSE(AddDeposit(dm));
    EXPECT_EQ(t.recordCount(), 2);
}

TEST_F(Editors, APendingEditThatBreaksARuleStopsTheAdd) {
    ASSERT_TRUE(AddDeposit(dm));
    dm.MDKaucje.setNull("Numer");
    // Posting the pending record with a null Numer fails inside AddDeposit, so no second record is
    // made.
    EXPECT_THROW(AddDeposit(dm), EDataError);
    EXPECT_EQ(dm.MDKaucje.recordCount(), 1);
}

TEST_F(Editors, CommandsStopWhenTheDialogIsCancelled) {
    group(1, "A");
    int asked = 0;
    GroupCommands groups(dm, profile, dialogs, files, NumberFormat{});
    // Returning no choice cancels the read and false cancels the send. Each dialog is asked once,
    // and the table keeps its one group.
    groups.Read([&] {
        ++asked;
        return std::optional<ReadChoice>();
    });
    groups.Send([&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dm.MDGrupy.recordCount(), 1);

    CodeCommands codes(dm, profile, dialogs, files, NumberFormat{});
    codes.SendSelected({}, [&] {
        ++asked;
        return true;
    });
    EXPECT_EQ(asked, 2); // no send dialog without a selection
    EXPECT_EQ(dialogs.told, (std::vector<std::string>{"Nie zaznaczyłeś żadnych kodów !"}));
}

TEST_F(Editors, ChecksTellTheTableIsCorrectOrStop) {
    group(1, "A", "Ala");
    dm.MDKody.append();
    dm.MDKody.setInteger("Numer", 17);
    dm.MDKody.setText("Nazwa", "A L A");
    dm.MDKody.setInteger("Grupa", 1);
    dm.MDKody.setText("Cena", "1");
    dm.MDKody.post();
    GroupCommands groups(dm, profile, dialogs, files, NumberFormat{});
    groups.Check(); // ER-A275P: names may repeat
    EXPECT_EQ(dialogs.told.back(), "Grupy poprawne.");

    profile.ApplyModel(KindA277, true, 0);
    CodeCommands codes(dm, profile, dialogs, files, NumberFormat{});
    // Under KindA277 the code check throws EZelnyError and shows the duplicate window once.
    EXPECT_THROW(codes.Check(), EZelnyError);
    EXPECT_EQ(dialogs.duplicateWindowShown, 1);

    DepositCommands deposits(dm, profile, dialogs, files, NumberFormat{});
    dm.MDKaucje.append();
    dm.MDKaucje.setInteger("Numer", 1);
    dm.MDKaucje.setText("Cena", "0.5");
    dm.MDKaucje.post();
    deposits.Check();
    EXPECT_EQ(dialogs.told.back(), "Kaucje poprawne.");
}

TEST_F(Editors, DeletingCodesInTheRegisterAsksFirst) {
    for (int n : {5, 6, 7}) {
        dm.MDKody.append();
        dm.MDKody.setInteger("Numer", n);
        dm.MDKody.setInteger("Grupa", 1);
        dm.MDKody.post();
    }
    ScriptedDialogs person;
    CodeCommands codes(dm, profile, person, files, NumberFormat{});
    // The selection holds codes 7 then 5, and the file sent keeps that order.
    const std::vector<Bookmark> selection{dm.MDKody.bookmarkAt(2), dm.MDKody.bookmarkAt(0)};
    person.answers = {Dialogs::Answer::No};
    // Answering No stops before any transfer parameters are built.
    codes.DeleteSelected(selection);
    EXPECT_EQ(person.destructiveQuestions,
              std::vector<std::string>{"Czy na pewno skasować w kasie 2 zaznaczonych kodów?"});
    EXPECT_TRUE(person.parameters.empty());

    person.answers = {Dialogs::Answer::Yes};
    codes.DeleteSelected(selection);
    ASSERT_EQ(person.parameters.size(), 1u);
    // Yes sends table 11 with fields A and B, one line per selected code.
    EXPECT_NE(person.parameters[0].find(" /T11 /AAB /XD"), std::string::npos);
    EXPECT_EQ(person.filesSeen[0], "   7,00,00,\r\n   5,00,00,\r\n");

    // An empty selection asks nothing, so the count stays at the two questions from the earlier
    // calls.
    codes.DeleteSelected({}); // nothing selected: nothing asked
    EXPECT_EQ(person.questions.size(), 2u);
}

} // namespace
