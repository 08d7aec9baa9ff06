// The communication window against the virtual register on a
// pseudo-terminal: the stop button, and groups sent and read back through
// the editors' commands.
#include "../cli/SimLine.h"
#include "GuiTest.h"

#include "app/TFormWait.h"
#include "common/Errors.h"
#include "engine/TFormZSH.h"
#include "exchange/EditorCommands.h"

#include <QPushButton>
#include <QTimer>

namespace zelny {
namespace {

using test::ScriptedDialogs;

struct SimFolder : ::testing::Test {
    QTemporaryDir dir;
    std::filesystem::path path() const { return dir.path().toStdString(); }
};

TEST_F(SimFolder, TheStopButtonEndsTheTransmission) {
    test::SimLine sim(path(), {"--fault", "silent"});
    TFormWait wait;
    ScriptedDialogs dialogs(wait);
    TFormZSH window(dialogs, [&] { return TransmissionSettings{sim.port(), 19200}; });
    dialogs.answers = {Dialogs::Answer::Cancel};
    QTimer stop;
    stop.setInterval(100);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (window.btStop->isVisible() && window.btStop->isEnabled()) window.btStop->click();
    });
    stop.start();
    EXPECT_THROW(window.Run("/F\"" + (path() / "g.txt").string() + "\" /T01 /AABDE /XU"), ESilentAbort);
    EXPECT_EQ(window.resultCode(), 65521);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text,
              "Transmisja przerwana przez użytkownika\r\nCzy powtórzyć transmisję ?");
}

TEST_F(SimFolder, GroupsGoToTheRegisterAndComeBack) {
    test::SimLine sim(path(), {"--model", "275"});
    TFormWait wait;
    ScriptedDialogs dialogs(wait);
    TFormZSH window(dialogs, [&] { return TransmissionSettings{sim.port(), 19200}; });
    dialogs.setTransmissionWindow(&window);
    ModelProfile profile(ModelConfig{1, 0, true});
    TDM dm(profile);
    const ExchangeFileNames files = makeExchangeFileNames(path(), 77);
    GroupCommands groups(dm, profile, dialogs, files, NumberFormat{});

    for (int n : {1, 2, 3}) {
        ASSERT_TRUE(AddGroup(dm, profile));
        dm.MDGrupy.setText("Nazwa", "Grupa " + std::to_string(n));
        dm.MDGrupy.setText("Cena", std::to_string(n) + ".25");
    }
    groups.Send([] { return true; });
    EXPECT_EQ(window.resultCode(), 0);

    dm.MDGrupy.clear();
    groups.Read([] { return std::optional<ReadChoice>(ReadChoice{true, true}); });
    EXPECT_EQ(window.resultCode(), 0);
    ASSERT_EQ(dm.MDGrupy.recordCount(), 3);
    EXPECT_EQ(dm.MDGrupy.textAt(2, "Nazwa"), "Grupa 3");
    EXPECT_EQ(dm.MDGrupy.textAt(2, "Cena"), "3.25");
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages.back().text.rfind("Łączna odczytana sprzedaż wynosi: ", 0), 0u);
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_FALSE(std::filesystem::exists(files.groups));
}

} // namespace
} // namespace zelny
