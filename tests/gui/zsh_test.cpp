// The communication window: the display it hands to the engine, and a run
// of the real engine that fails and asks whether to repeat.
#include "GuiTest.h"

#include "gui/app/TFormWait.h"
#include "common/Errors.h"
#include "gui/engine/TFormZSH.h"

#include <QLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zelny {
namespace {

using test::ScriptedQtDialogs;

TEST(ZshDisplay, KeepsTheLastNineLinesAndWrapsTheHistory) {
    TTestLSHDisplay display(50);
    for (int i = 1; i <= 12; ++i)
        display.AddLine("linia " + std::to_string(i));
    TTestLSHDisplay::Snapshot s = display.take();
    EXPECT_TRUE(s.outputChanged);
    std::string expected;
    for (int i = 4; i <= 12; ++i)
        expected += "linia " + std::to_string(i) + "\r\n";
    EXPECT_EQ(s.output, expected);
    // A second take() with no new lines reports that the output did not change.
    EXPECT_FALSE(display.take().outputChanged);

    // The first 49 history entries return 0; the 50th fills the capacity, returns 1 and sets the
    // write position back to 0.
    for (int i = 1; i < 50; ++i)
        EXPECT_EQ(display.AddHistory(3584 + 6), 0) << i;
    EXPECT_EQ(display.AddHistory(3584 + 6), 1);
    EXPECT_EQ(display.take().writePosition, 0);

    // These bytes come in code page 1250 and must appear in the output as the UTF-8 text checked
    // below.
    display.AddLine("Za\xb3\xf3\xbf"); // code page 1250 from the engine
    display.SetStatus(" Transmisja ");
    s = display.take();
    EXPECT_NE(s.output.find("Załóż\r\n"), std::string::npos);
    EXPECT_EQ(s.status, " Transmisja ");
}

TEST(ZshDisplay, HistorySymbols) {
    // Each pair is an engine event and the symbol index expected for it; SymbolOf is checked
    // against this table.
    const std::pair<int, int> cases[] = {{3584 + 2, 2},   {3584 + 13, 3}, {3584 + 4, 4},  {3584 + 5, 5},
                                         {3584 + 6, 6},   {3584 + 21, 7}, {3584 + 1, 1},  {2304 + 2, 8},
                                         {2304 + 13, 9},  {2304 + 4, 10}, {2304 + 5, 11}, {2304 + 6, 12},
                                         {2304 + 21, 13}, {2304 + 1, 7},  {2881, 15},     {2882, 15},
                                         {2913, 16},      {2914, 16},     {32, 1},        {38, 1}};
    for (const auto& [event, symbol] : cases)
        EXPECT_EQ(TTestLSHDisplay::SymbolOf(event), symbol) << event;
    // Every symbol index from 0 to 16 must give a 16×16 image.
    for (int i = 0; i <= 16; ++i)
        EXPECT_EQ(historySymbol(i).size(), QSize(16, 16));
}

// Members are built in declaration order: wait before dialogs and dialogs before window, because
// each constructor takes the one above it.
class ZshWindow : public ::testing::Test {
protected:
    // The settings lambda reads port only when it is called, so the window always uses the current
    // member value.
    ZshWindow() : dialogs(wait), window(dialogs, [this] { return TransmissionSettings{port, 19200}; }) {
        dialogs.setTransmissionWindow(&window);
    }

    TFormWait wait;
    ScriptedQtDialogs dialogs;
    // The port is a device path that should not exist, so any session that gets as far as opening
    // the line fails.
    std::string port = "/dev/zelny-nie-ma-takiego-portu";
    TFormZSH window;
};

TEST_F(ZshWindow, AFailedValidationShowsTheBannerAndTheError) {
    dialogs.answers = {Dialogs::Answer::No};
    // With empty parameters, validation rejects the call before the line is used; the single No
    // answer ends it with ESilentAbort.
    EXPECT_THROW(window.Run(""), ESilentAbort);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, "Brak obowiązkowego parametru /X\r\nCzy powtórzyć transmisję ?");
    // Failed validation leaves the stored parameters empty, yet the window still shows the banner,
    // the end title and the closing line.
    EXPECT_EQ(window.lastParameters(), "");
    EXPECT_EQ(window.lbTitle->text(), "KONIEC"); // the session's end
    EXPECT_TRUE(window.meOutput->toPlainText().contains("ZSH2XX"));
    EXPECT_TRUE(window.meOutput->toPlainText().endsWith("KONIEC.\n"));
    EXPECT_FALSE(window.btStop->isVisible());
}

TEST_F(ZshWindow, TheLayoutStaysStillWhenTheStopButtonGoes) {
    // Laid out without showing the window: showing it starts a transmission.
    window.btStop->setVisible(true); // as while a session runs
    // activate() lays out the children without showing the window, since showing it would start a
    // transmission.
    window.layout()->activate();
    const QRect strip = window.ImgHistory->geometry();
    const QRect output = window.meOutput->geometry();
    window.btStop->setVisible(false); // the session has ended
    window.layout()->activate();
    // The history strip and the output must keep the same geometry whether the stop button is
    // visible or not.
    EXPECT_EQ(window.ImgHistory->geometry(), strip);
    EXPECT_EQ(window.meOutput->geometry(), output);
}

TEST_F(ZshWindow, AFailureAsksWhetherToRepeat) {
    // Yes repeats the failed session once and No declines the second failure, so two questions are
    // expected.
    dialogs.answers = {Dialogs::Answer::Yes, Dialogs::Answer::No};
    EXPECT_THROW(window.Run("/F\"x.txt\" /T01 /AABDE /XU"), ESilentAbort);
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_NE(window.resultCode(), 0);
    const std::string& q = dialogs.questions[0].text;
    // The question is the window's result message followed by the repeat question, asked with
    // Error severity.
    EXPECT_EQ(q, window.resultMessage() + "\r\nCzy powtórzyć transmisję ?");
    EXPECT_EQ(dialogs.questions[0].severity, Severity::Error);
    // The window is hidden again once Run has given up.
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace zelny
