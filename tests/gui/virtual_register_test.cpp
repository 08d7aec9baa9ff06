// The desktop program with the virtual register chosen in the transmission
// settings: started by the first transmission, codes read with their
// counters, and nothing of it left once the program has ended.
#include "GuiTest.h"
#include "StartedProgram.h"

#include "app/MainFlow.h"
#include "app/StoredSettings.h"
#include "data/ModelProfile.h"
#include "gui/Program.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormOdczyt.h"
#include "gui/app/TFormUstawienia.h"
#include "gui/app/TFormWait.h"
#include "gui/engine/TFormZSH.h"
#include "gui/exchange/TFormKody.h"
#include "registers/VirtualRegisterHost.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <unistd.h>

namespace zelny {
namespace {

using test::ScriptedQtDialogs;

// Descriptors of this process on a pseudo-terminal's master.
int openPtyMasters() {
    // Each entry of /proc/self/fd is a link to what the descriptor refers to; ones that cannot be
    // read are skipped instead of failing the count.
    int count = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(fd.path(), ec);
        if (!ec && (target == "/dev/ptmx" || target.string().rfind("/dev/pts/ptmx", 0) == 0)) ++count;
    }
    return count;
}

TEST(VirtualRegisterChoice, StartsTheRegisterReadsCodesWithCountersAndLeavesNothingBehind) {
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    // The virtual register's state file under the temporary data home, expected to exist once the
    // register has run.
    const std::string state = (dir.path() + "/data/KWOR S.C./Zelny 4/kasa-wirtualna.txt").toStdString();
    {
        // past the first run: a register model is configured
        QDir().mkpath(dir.path() + "/config/KWOR S.C.");
        // Kept in its own block so the settings file is written when stored is destroyed, before
        // the program starts.
        QSettings stored(dir.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat);
        stored.setValue("1.0/Kasa", KindA275);
    }
    // Baseline to show the register's pseudo-terminal appears while the program runs and is closed
    // after it ends.
    const int mastersBefore = openPtyMasters();
    std::string port;
    {
        ScriptedQtDialogs* dialogs = nullptr;
        const std::unique_ptr<Program> started = test::startProgram(dialogs);
        ASSERT_TRUE(started);
        Program& program = *started;
        dialogs->messages.clear();

        TFormUstawienia& settings = program.formUstawienia();
        settings.show();
        QApplication::processEvents();
        // Choosing the virtual register and pressing OK stores only the marker.
        settings.RBVirtual->click();
        settings.findChild<QPushButton*>("BBOK")->click();
        EXPECT_EQ(program.settings().values.portName, kVirtualPortMarker);
        EXPECT_FALSE(program.virtualRegister().running()); // not before it is needed

        QTimer person;
        // The read command blocks in the modal read dialog; every 50 ms this tick waits for that
        // dialog to be the active modal, then ticks the counters box and starts the read.
        QObject::connect(&person, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != &program.formOdczyt()) return;
            program.formOdczyt().CBZLicznikami->setChecked(true);
            program.formOdczyt().BBOdczytaj->click();
        });
        person.start(50);
        program.formMain().TBKody->click();
        program.formKody().MIOdczyt->trigger();
        person.stop();

        // A result code of 0 from the transmission window means the read succeeded.
        EXPECT_EQ(program.formZSH().resultCode(), 0);
        EXPECT_TRUE(program.virtualRegister().running());
        // its first start: the demo shop, with sales
        EXPECT_EQ(program.dm().MDKody.recordCount(), 10);
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].text.rfind("Łączna odczytana sprzedaż wynosi ", 0), 0u);
        EXPECT_EQ(dialogs->messages[0].text.find("wynosi 0.00"), std::string::npos) << dialogs->messages[0].text;
        EXPECT_TRUE(std::filesystem::exists(state));
        // The port actually used is a pseudo-terminal path, while the stored settings keep the
        // marker.
        port = program.transmissionSettings().portName;
        EXPECT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;
        EXPECT_GT(openPtyMasters(), mastersBefore);
        // After finish() the block ends and destroys the program; then the master count must fall
        // back and the terminal path must be gone.
        program.finish();
    }
    EXPECT_EQ(openPtyMasters(), mastersBefore);
    EXPECT_FALSE(std::filesystem::exists(port)) << port;
}

} // namespace
} // namespace zelny
