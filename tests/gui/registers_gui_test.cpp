// The register list window and sending an editor's table to registers of
// the list: two virtual registers, one of them refusing.
#include "support/SimLine.h"
#include "GuiTest.h"
#include "StartedProgram.h"

#include "app/MainFlow.h"
#include "common/Errors.h"
#include "data/ModelProfile.h"
#include "gui/Program.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormUstawienia.h"
#include "gui/app/TFormWait.h"
#include "gui/app/TFormWyslanie.h"
#include "gui/exchange/TFormGrupy.h"
#include "gui/registers/TFormKasa.h"
#include "gui/registers/TFormKasy.h"
#include "gui/registers/TFormWysylanieDoKas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace zelny {
namespace {

using test::ScriptedQtDialogs;

TEST(RegisterListWindow, AddChangeRemoveAndOkWritesTheList) {
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/kasy.ini").toStdString();
    // The list file has one register, "Hala", and column 1 of the list window shows its port.
    test::writeBytes(file, "[Hala]\nport=COM2\nmodel=277\n");
    TFormWait wait;
    ScriptedQtDialogs dialogs(wait);
    TFormKasy form(file, dialogs);
    ASSERT_TRUE(form.load());
    ASSERT_EQ(form.LVKasy->rowCount(), 1);
    EXPECT_EQ(form.LVKasy->item(0, 1)->text(), "COM2");

    // the entry dialog is filled in as a person would; a clashing name is
    // refused and the dialog stays
    int step = 0;
    QTimer person;
    // The timer acts only while the entry dialog is the active modal window. In step 0 it types
    // the name already on the list, which is refused with a message while the dialog stays open.
    // In step 1 it types a new name, picks model "275" by its item data, sets number 2 and
    // confirms.
    QObject::connect(&person, &QTimer::timeout, [&] {
        TFormKasa& kasa = form.formKasa();
        if (QApplication::activeModalWidget() != &kasa) return;
        if (step == 0) {
            kasa.EdNazwa->setText("Hala");
            kasa.findChild<QPushButton*>("BBOK")->click();
            step = 1;
        } else if (step == 1) {
            kasa.EdNazwa->setText("sklep Rynek");
            kasa.CBModel->setCurrentIndex(kasa.CBModel->findData("275"));
            kasa.SENumer->setValue(2);
            kasa.findChild<QPushButton*>("BBOK")->click();
            step = 2;
        }
    });
    person.start(30);
    // The click returns only after the entry dialog is done, and the timer fills that dialog in
    // meanwhile.
    form.BBDodaj->click();
    person.stop();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Kasa \"Hala\": na liście jest już kasa o tej nazwie.");
    ASSERT_EQ(form.LVKasy->rowCount(), 2);
    // The port column shows the virtual-register text, while the file later stores the port as
    // "wirtualna".
    EXPECT_EQ(form.LVKasy->item(1, 1)->text(), "kasa wirtualna");

    form.LVKasy->selectRow(0);
    // Row 0, "Hala", is removed, and accept writes only the remaining entry to the file.
    form.BBUsun->click();
    form.accept();
    const auto list = readRegisterList(file);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "sklep Rynek");
    EXPECT_EQ(list[0].port, "wirtualna");
    EXPECT_EQ(list[0].model, "275");
    EXPECT_EQ(list[0].numer, 2u);
}

TEST(SendToRegisters, TheGroupsEditorSendsToEveryRegisterOfTheList) {
    QTemporaryDir dir;
    const std::filesystem::path path = dir.path().toStdString();
    test::SimLine a(path, {"--model", "275", "--state", (path / "a.txt").string()}, "kasa-a");
    // Register a keeps its state in a.txt, so what it received can be checked. Register b is
    // started with a fault option, and it is the one expected to fail.
    test::SimLine b(path, {"--model", "275", "--fault", "eot=0110"}, "kasa-b");
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (dir.path() + "/data").toUtf8());
    {
        QDir().mkpath(dir.path() + "/config/KWOR S.C.");
        QSettings stored(dir.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat);
        stored.setValue("1.0/Kasa", KindA275);
    }
    // The register list lives in the redirected config folder, where the program reads it at
    // start.
    test::writeBytes(path / "config" / "KWOR S.C." / "kasy.ini",
                     "[Hala]\nport=" + a.port() + "\nmodel=275\n[Kiosk]\nport=" + b.port() + "\nmodel=275\n");
    ScriptedQtDialogs* dialogs = nullptr;
    const std::unique_ptr<Program> started = test::startProgram(dialogs);
    ASSERT_TRUE(started);
    Program& program = *started;
    program.formMain().TBGrupy->click();
    TDM& dm = program.dm();
    // The groups table is cleared and given exactly one group, so one group is sent.
    dm.MDGrupy.clear();
    dm.MDGrupy.append();
    dm.MDGrupy.setInteger("Numer", 3);
    dm.MDGrupy.setText("Nazwa", "Gęś");
    dm.MDGrupy.setText("Cena", "2.5");
    dm.MDGrupy.post();

    QStringList states;
    QTimer person;
    // The timer answers two modal windows. In the send dialog it checks that there are four
    // destinations and chooses all of them. In the sending window it waits until the close button
    // is enabled, then records each register's status and the overall result before closing.
    QObject::connect(&person, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        TFormWyslanie& send = program.formWyslanie();
        if (modal == &send) {
            ASSERT_TRUE(send.CBDokad->isVisible());
            ASSERT_EQ(send.CBDokad->count(), 4);
            EXPECT_EQ(send.CBDokad->itemText(1), "Kasa 1 (Hala)");
            send.CBDokad->setCurrentIndex(3); // all of them
            send.BBWyslij->click();
        }
        TFormWysylanieDoKas& window = program.formWysylanieDoKas();
        if (modal == &window && window.btZamknij->isEnabled()) {
            for (int row = 0; row < window.LVKasy->rowCount(); ++row)
                states << window.LVKasy->item(row, 1)->text();
            states << window.lbWynik->text();
            window.btZamknij->click();
        }
    });
    person.start(50);
    program.formGrupy().MIWyslij->trigger();
    person.stop();

    for (const auto& m : dialogs->messages)
        ADD_FAILURE() << "unexpected message: " << m.text;
    // Three texts are collected: one status for each of the two registers, then the overall
    // result.
    ASSERT_EQ(states.size(), 3) << states.join("|").toStdString();
    EXPECT_EQ(states[0].toStdString(), "wysłano 1 grupę");
    EXPECT_FALSE(states[1].startsWith("wysłano")) << states[1].toStdString();
    EXPECT_EQ(states[2].toStdString(), "Nie powiodło się w kasach: 1 z 2.");
    EXPECT_NE(test::readBytes(path / "a.txt").find("Gęś"), std::string::npos);
    // No temporary file matching zelny4-*kasy.ztx is left in the temporary folder after sending.
    EXPECT_TRUE(QDir(QString::fromStdString(std::filesystem::temp_directory_path().string()))
                    .entryList({"zelny4-*kasy.ztx"})
                    .isEmpty());
    program.finish();
}

} // namespace
} // namespace zelny
