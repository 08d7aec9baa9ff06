// The wait window and the two section choice dialogs.
#include "GuiTest.h"
#include "MessageBoxKeys.h"

#include "gui/app/TFormAbout.h"
#include "gui/app/TFormWait.h"
#include "common/Errors.h"
#include "gui/docfile/TFormWhatLoad.h"
#include "gui/docfile/TFormWhatSave.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zelny;

namespace {

class WaitTest : public ::testing::Test {
protected:
    // The wait member is declared before dialogs, so it is already built when dialogs is bound to
    // it here; reversing the two declarations would hand the dialogs an unconstructed window.
    WaitTest() : dialogs(wait) {}
    TFormWait wait;
    test::ScriptedQtDialogs dialogs;
};

// The step must run from the window's own single-shot 200 interval timer, while the window is
// visible and shows the message with the progress bar at zero. Afterwards the window must be
// hidden, with nothing reported.
TEST_F(WaitTest, StepRunsFromTheTimerWithTheMessageOnScreen) {
    const QTimer* timer = wait.findChild<QTimer*>("Timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 200);
    EXPECT_TRUE(timer->isSingleShot());
    // These start at values the step cannot leave unchanged by accident: true, an empty text,
    // false and -1. Each expectation below therefore proves that the step really read the window.
    bool timerArmed = true;
    QString shownMessage;
    bool visible = false;
    int progress = -1;
    // The lambda captures by reference, so what it sees while the window is up can be checked
    // after runWithWait has returned.
    dialogs.runWithWait("Wczytuję dane...", [&] {
        timerArmed = timer->isActive();
        visible = wait.isVisible();
        shownMessage = wait.findChild<QLabel*>("Message")->text();
        progress = wait.findChild<QProgressBar*>()->value();
    });
    EXPECT_FALSE(timerArmed); // disarmed before the step
    EXPECT_TRUE(visible);
    EXPECT_EQ(shownMessage, "Wczytuję dane...");
    EXPECT_EQ(progress, 0);
    EXPECT_FALSE(wait.isVisible());
    // A step that returns normally adds nothing to the scripted message record.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(wait.windowTitle(), "Proszę czekać ...");
}

// An EZelnyError thrown by the step is recorded once as an Error message with its own text, and
// leaves runWithWait as ESilentAbort, so the caller ends the command without a second message.
TEST_F(WaitTest, AFailureIsShownOnceAndEndsTheCommandSilently) {
    EXPECT_THROW(dialogs.runWithWait("Zapisuję dane...", [] { throw EZelnyError("Dysk pełny"); }),
                 ESilentAbort);
    // ASSERT rather than EXPECT, so that an empty record stops the test before messages[0] is
    // read.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Dysk pełny");
    EXPECT_EQ(dialogs.messages[0].severity, Severity::Error);
    EXPECT_FALSE(wait.isVisible());

    // A step that ends silently itself shows nothing more.
    EXPECT_THROW(dialogs.runWithWait("x", [] { throw ESilentAbort(); }), ESilentAbort);
    // Still one message: ESilentAbort passes through runWithWait without adding a record.
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // The window is reused: the next step succeeds.
    bool ran = false;
    // After two failed steps on the same window, a third step still runs.
    dialogs.runWithWait("y", [&] { ran = true; });
    EXPECT_TRUE(ran);
}

// Enter presses the default button: "Tak", except where "Tak" destroys data.
TEST(Questions, EnterAnswersNoWhereYesDestroysData) {
    // A real QtDialogs, not the scripted one, so actual message boxes come up. MessageBoxKeys
    // answers them and records each box's text.
    TFormWait wait;
    QtDialogs dialogs(wait);
    test::MessageBoxKeys boxes;
    using A = Dialogs::Answer;
    using C = Dialogs::Choices;
    // No key has been scripted yet, so this box and the next two are settled by their default
    // button.
    EXPECT_EQ(dialogs.ask("Czy chcesz podglądnąć raport ?", Severity::Confirmation), A::Yes);
    EXPECT_EQ(dialogs.askDestructive("Czy chcesz usunąć wszystkie kody ?", Severity::Confirmation, C::YesNoCancel),
              A::No);
    EXPECT_EQ(dialogs.askDestructive("Skasować ?", Severity::Confirmation, C::YesNo), A::No);
    // Keys are used one per box, in order. Escape on the three-button box gives Cancel, Escape on
    // the two-button box gives No, and T picks "Tak", giving Yes.
    boxes.keys = {Qt::Key_Escape, Qt::Key_Escape, Qt::Key_T};
    EXPECT_EQ(dialogs.askDestructive("Czy chcesz usunąć wszystkie kody ?", Severity::Confirmation, C::YesNoCancel),
              A::Cancel);
    EXPECT_EQ(dialogs.askDestructive("Skasować ?", Severity::Confirmation, C::YesNo), A::No); // no "Anuluj"
    EXPECT_EQ(dialogs.askDestructive("Skasować ?", Severity::Confirmation, C::YesNo), A::Yes);
    // Six calls, six boxes: each question was shown exactly once.
    EXPECT_EQ(boxes.texts.size(), 6u);
}

// Neither close() nor reject() called during a step hides the window, and its flags carry no close
// button hint.
TEST_F(WaitTest, TheUserCannotCloseIt) {
    bool stillOpen = false;
    dialogs.runWithWait("x", [&] {
        wait.close();
        wait.reject();
        stillOpen = wait.isVisible();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(wait.windowFlags() & Qt::WindowCloseButtonHint);
}

// Item texts in row order, as std::string, so a whole list can be compared with a braced vector in
// one expectation.
std::vector<std::string> captions(const QListWidget& list) {
    std::vector<std::string> r;
    for (int i = 0; i < list.count(); ++i)
        r.push_back(list.item(i)->text().toStdString());
    return r;
}

// Sets the check state directly, as a user's click on the box would.
void tick(QListWidget& list, int row, bool on) {
    list.item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Bit 0 of the section mask is row 0 (Grupy), bit 1 is Kody and bit 2 is Kaucje. For example,
// prepare(0b011) disables and unticks row 2, and choice() gives back 0b011.
TEST(WhatLoad, AbsentSectionsAreDisabledAndTicksAreKept) {
    TFormWhatLoad form;
    EXPECT_EQ(form.windowTitle(), "Co wczytać ?");
    EXPECT_EQ(captions(*form.CLBSekcje), (std::vector<std::string>{"Grupy", "Kody", "Kaucje"}));
    EXPECT_EQ(form.CBUsun->text(), "Usuń dane z edytora przed wczytaniem");
    EXPECT_TRUE(form.CBUsun->isChecked());

    form.prepare(0b011); // no deposits in the file
    EXPECT_FALSE(form.CLBSekcje->item(2)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(form.CLBSekcje->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.choice().sections, 0b011u);

    // Unticking row 0 clears bit 0: 0b011 becomes 0b010.
    tick(*form.CLBSekcje, 0, false);
    form.CBUsun->setChecked(false);
    EXPECT_EQ(form.choice().sections, 0b010u);
    EXPECT_FALSE(form.choice().deleteFirst);

    // Next use: groups keep their untick, deposits come back enabled but unticked.
    form.prepare(0b111);
    EXPECT_TRUE(form.CLBSekcje->item(2)->flags() & Qt::ItemIsEnabled);
    // Still 0b010: row 0 keeps its untick from the last use, and row 2 is enabled again but
    // unticked.
    EXPECT_EQ(form.choice().sections, 0b010u);
    EXPECT_FALSE(form.choice().deleteFirst);
}

// The load button is enabled exactly while at least one row is ticked.
TEST(WhatLoad, LoadButtonOnlyWithATick) {
    TFormWhatLoad form;
    form.prepare(0b001);
    EXPECT_TRUE(form.BBWczytaj->isEnabled());
    tick(*form.CLBSekcje, 0, false);
    EXPECT_FALSE(form.BBWczytaj->isEnabled());
    tick(*form.CLBSekcje, 0, true);
    EXPECT_TRUE(form.BBWczytaj->isEnabled());
}

// choose() runs the dialog modally and blocks, so each answer is queued with singleShot(0) to run
// inside the dialog's own event loop.
TEST(WhatLoad, ChooseReturnsNothingWhenCancelled) {
    TFormWhatLoad form;
    QTimer::singleShot(0, &form, [&] { form.reject(); });
    EXPECT_FALSE(form.choose(0b111).has_value());
    QTimer::singleShot(0, &form, [&] { form.BBWczytaj->click(); });
    // The load button accepts with the rows ticked from the file's mask, 0b101, and with the
    // delete box in its default ticked state.
    const auto choice = form.choose(0b101);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->sections, 0b101u);
    EXPECT_TRUE(choice->deleteFirst);
}

// prepare(bool) says whether the deposit table exists. Without it, row 2 is disabled and drops out
// of the mask (0b111 becomes 0b011), and choose() returns 0 when cancelled.
TEST(WhatSave, DepositsOnlyWithTheDepositTableAndSaveOnlyWithATick) {
    TFormWhatSave form;
    EXPECT_EQ(form.windowTitle(), "Co zapisać ?");
    EXPECT_EQ(captions(*form.CLBSekcje), (std::vector<std::string>{"Grupy", "Kody", "Kaucje"}));
    form.prepare(true);
    EXPECT_EQ(form.choice(), 0b111u);
    form.prepare(false);
    EXPECT_FALSE(form.CLBSekcje->item(2)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(form.choice(), 0b011u);
    tick(*form.CLBSekcje, 0, false);
    tick(*form.CLBSekcje, 1, false);
    EXPECT_FALSE(form.BBZapisz->isEnabled());
    tick(*form.CLBSekcje, 1, true);
    EXPECT_TRUE(form.BBZapisz->isEnabled());

    QTimer::singleShot(0, &form, [&] { form.reject(); });
    EXPECT_EQ(form.choose(true), 0u);
    // Kept from the last use: codes only, deposits unticked since the last prepare.
    QTimer::singleShot(0, &form, [&] { form.BBZapisz->click(); });
    EXPECT_EQ(form.choose(true), 0b010u);
}

// Every label's text is gathered, and the version is searched for in the joined text because it
// may sit inside a longer label.
TEST(About, CaptionAndVersion) {
    TFormAbout about;
    EXPECT_EQ(about.windowTitle(), "O programie ...");
    const QList<QLabel*> labels = about.findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* l : labels)
        texts << l->text();
    EXPECT_TRUE(texts.contains("Program użytkownika kas"));
    EXPECT_TRUE(texts.contains("Zelny 4"));
    EXPECT_TRUE(texts.join(' ').contains("4.01"));
}

} // namespace
