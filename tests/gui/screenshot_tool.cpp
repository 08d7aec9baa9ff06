// zelny4-screenshots OUTDIR: starts the desktop program with a fresh
// settings folder holding a configured ER-A275P and saves a picture of the
// main window, each dialog, the editors and the communication window into
// OUTDIR. Run it under a real display
// server (xvfb-run) to see what a user sees; tests/gui/screenshots.sh does.
#include "app/MainFlow.h"
#include "gui/Program.h"
#include "gui/app/QtPrompts.h"
#include "gui/app/TFormAbout.h"
#include "gui/app/TFormKonfig.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormOdczyt.h"
#include "gui/app/TFormUstawienia.h"
#include "gui/registers/TFormKasa.h"
#include "gui/registers/TFormKasy.h"
#include "registers/RegisterList.h"
#include <QComboBox>
#include "gui/app/TFormWait.h"
#include "gui/app/TFormWyslanie.h"
#include "common/Errors.h"
#include "docfile/Document.h"
#include "gui/docfile/TFormWhatLoad.h"
#include "gui/docfile/TFormWhatSave.h"
#include "gui/engine/TFormZSH.h"
#include "gui/exchange/TFormGrupy.h"
#include "gui/exchange/TFormImportArkusza.h"
#include "gui/exchange/TFormKaucje.h"
#include "gui/exchange/TFormKody.h"
#include "gui/exchange/TFormPowtNazwy.h"
#include "gui/exchange/TFormRaportImportu.h"
#include "gui/exchange/TFormRaporty.h"
#include "gui/history/TFormHistoria.h"
#include "history/HistoryStore.h"
#include "gui/QtDialogs.h"
#include "gui/SystemLocale.h"
#include "gui/telephony/ModemListDialog.h"
#include "gui/telephony/ModemPropertiesDialog.h"
#include "gui/telephony/TFormECRModem.h"
#include "gui/telephony/TFormModem.h"
#include "telephony/ModemList.h"

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QComboBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QTableView>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Keeps processing events, at most 10 ms per round, until at least ms milliseconds have passed, so
// layout, painting and timers catch up before a picture; it returns then even if events are still
// queued.
void settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Result is folded into ok with &= by the caller, so one failed picture makes the tool exit 1
// while the remaining pictures are still written.
bool save(QWidget& w, const QString& dir, const char* name) {
    w.show();
    w.raise();
    settle();
    const QString path = dir + "/" + name + ".png";
    const bool ok = w.grab().save(path);
    std::printf("%s %s (%s)\n", ok ? "zapisano" : "BŁĄD", qPrintable(path), qPrintable(w.windowTitle()));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zelny::installPolishQtTexts();
    // Checked after QApplication exists; exit code 2 marks a missing folder, distinct from 1 for
    // failed pictures.
    if (argc < 2) {
        std::fprintf(stderr, "użycie: zelny4-screenshots FOLDER\n");
        return 2;
    }
    // Made absolute so every later file name is independent of the current folder.
    const QString out = QDir(argv[1]).absolutePath();
    QDir().mkpath(out);
    // Environment set before anything reads settings, so the run never touches the user's own
    // files; the folder is removed when home goes out of scope.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    {
        QSettings stored(home.path() + "/config/KWOR S.C./Zelny 4.conf", QSettings::IniFormat);
        stored.setValue("1.0/Kasa", 1);
        stored.setValue("1.0/Kaucje", 1);
    }
    // ZELNY_BIN wins when set; otherwise a bin folder beside the tool's own folder is used, both
    // as programDir and for the simulator.
    const QString bin = qEnvironmentVariable("ZELNY_BIN", QCoreApplication::applicationDirPath() + "/../bin");

    // A message box (a missing template, say) would wait for a click: note
    // its text and close it.
    QTimer boxes;
    // Only a QMessageBox that is the active modal widget is closed; other modal dialogs are left
    // to the modal helper below.
    QObject::connect(&boxes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("komunikat: %s\n", qPrintable(box->text()));
            box->done(0);
        }
    });
    boxes.start(100);

    QElapsedTimer started;
    started.start();
    zelny::ProgramOptions options;
    // platformDefault follows XDG_CONFIG_HOME, so this store lands in the temporary home set
    // above.
    options.settings = zelny::SettingsStore::platformDefault();
    options.programDir = bin;
    zelny::Program program(std::move(options));
    program.show();
    settle(50);
    std::printf("okno główne po %lld ms\n", static_cast<long long>(started.elapsed()));
    // No time limit: the loop ends only once the first showing is done and the wait window is
    // hidden.
    while (!program.flow().shownOnce() || program.formWait().isVisible())
        settle(20);

    bool ok = save(program.formMain(), out, "main");
    ok &= save(program.formKonfig(), out, "konfig");
    // Each window is hidden after its picture so it cannot cover the next one.
    program.formKonfig().hide();
    ok &= save(program.formUstawienia(), out, "ustawienia");
    program.formUstawienia().hide();
    // Written before load(), so the registers window lists these two entries and front() is the
    // first of them.
    zelny::writeRegisterList(program.settings().registerListFile(),
                             {{"sklep Rynek", "/dev/ttyUSB0", 19200, "277", true, 2},
                              {"Ćwiczebna", "wirtualna", 9600, "235A", true, 1}});
    program.formKasy().load();
    ok &= save(program.formKasy(), out, "kasy");
    program.formKasy().hide();
    program.formKasy().formKasa().show(program.formKasy().registers().front());
    ok &= save(program.formKasy().formKasa(), out, "kasa");
    program.formKasy().formKasa().hide();
    ok &= save(program.formOdczyt(), out, "odczyt");
    program.formOdczyt().hide();
    ok &= save(program.formWyslanie(), out, "wyslanie");
    program.formWyslanie().hide();
    // A second picture of the send window, taken with the destination combo on its fourth entry.
    program.formWyslanie().CBDokad->setCurrentIndex(3);
    ok &= save(program.formWyslanie(), out, "wyslanie-do-kas");
    program.formWyslanie().hide();
    program.formWhatLoad().prepare(zelny::SectionGroups | zelny::SectionCodes);
    ok &= save(program.formWhatLoad(), out, "co-wczytac");
    program.formWhatLoad().hide();
    program.formWhatSave().prepare(program.profile().DepositTable);
    ok &= save(program.formWhatSave(), out, "co-zapisac");
    program.formWhatSave().hide();
    // A local instance, separate from the program's own windows.
    zelny::TFormAbout about;
    ok &= save(about, out, "o-programie");
    about.hide();
    ok &= save(program.formKody().formImport(), out, "import-arkusza");
    program.formKody().formImport().hide();
    // Example text so the import report picture is not empty.
    program.formKody().formReport().MRaport->setPlainText(
        "Wiersz 3, kolumna \"Grupa\", wartość \"31\": 31 nie jest poprawną wartością pola \"Grupa\".  "
        "Dopuszczalna wartość jest z zakresu 1 do 30\nWiersze z błędami: 1. Nic nie zostało zaimportowane.");
    ok &= save(program.formKody().formReport(), out, "raport-importu");
    program.formKody().formReport().hide();
    program.formWait().findChild<QLabel*>("Message")->setText("Wczytuję dane...");
    ok &= save(program.formWait(), out, "czekaj");
    program.formWait().hide();

    // Modal windows the program opens itself: pictured once they are up,
    // then cancelled.
    const auto modal = [&](const char* name, const std::function<void()>& open) {
        QTimer grab;
        grab.setSingleShot(true);
        QObject::connect(&grab, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            const QString path = out + "/" + name + ".png";
            const bool saved = w->grab().save(path);
            std::printf("%s %s (%s)\n", saved ? "zapisano" : "BŁĄD", qPrintable(path),
                        qPrintable(w->windowTitle()));
            ok &= saved;
            // Checked before QDialog because a QMessageBox is also a QDialog.
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->done(0);
            else if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
        boxes.stop();
        grab.start(400);
        open();
        boxes.start(100);
    };
    modal("otworz", [&] { program.prompts().openFileName(""); });
    modal("zapisz", [&] { program.prompts().saveFileName(""); });
    modal("pytanie", [&] {
        program.dialogs().ask("Czy przed wyjściem z programu chcesz zapisać dane ?",
                              zelny::Severity::Confirmation);
    });

    // The editors with some data.
    zelny::TDM& dm = program.dm();
    // Twelve names reused cyclically over sixty codes, so names repeat and the duplicate-names
    // window has content.
    const char* const names[] = {"Chleb",     "Bułka",        "Mleko 2%", "Masło",   "Ser żółty", "Jogurt",
                                 "Woda 1,5l", "Sok jabłkowy", "Kawa",     "Herbata", "Cukier",    "Mąka"};
    // Example: code 13 gets names[0], "Chleb", again, group 1 + 13 % 6 = 2, price "13.49", and
    // "Program." since 13 % 3 is 1; only codes divisible by 3 get "Wprowadz.".
    for (int i = 1; i <= 60; ++i) {
        dm.MDKody.append();
        dm.MDKody.setInteger("Numer", i);
        dm.MDKody.setText("Nazwa", names[(i - 1) % 12]);
        dm.MDKody.setInteger("Grupa", 1 + i % 6);
        dm.MDKody.setText("Cena", std::to_string(i % 17) + ".49");
        dm.MDKody.setText("RodzajCeny", i % 3 ? "Program." : "Wprowadz.");
        dm.MDKody.post();
    }
    for (int i = 1; i <= 8; ++i) {
        dm.MDKaucje.append();
        dm.MDKaucje.setInteger("Numer", i);
        // Deposit 3, for example, gets "3.50"; only the eighth gets "0.10".
        dm.MDKaucje.setText("Cena", i == 8 ? "0.10" : std::to_string(i) + ".50");
        dm.MDKaucje.post();
    }
    // Moves the codes table back to its first row before the editors are pictured.
    dm.MDKody.first();
    ok &= save(program.formGrupy(), out, "grupy");
    ok &= save(program.formKody(), out, "kody");
    ok &= save(program.formKaucje(), out, "kaucje");
    // Run before the picture so the duplicate-names window has results to show.
    dm.ScanDuplicateNames(zelny::ScopeGroups | zelny::ScopeCodes);
    ok &= save(program.formPowtNazwy(), out, "powtarzajace-sie-nazwy");
    // Index 1 is the editor basis and index 0 the register basis, which also shows the warning.
    program.formRaporty().CBNaPodstDanych->setCurrentIndex(1);
    ok &= save(program.formRaporty(), out, "raporty");
    program.formRaporty().CBNaPodstDanych->setCurrentIndex(0);
    ok &= save(program.formRaporty(), out, "raporty-z-kasy");
    // The sales history with a year of evening readings of 300 codes: sales
    // that grow towards the summer, the daily report resetting the counters.
    {
        // The store lives only inside this block and is released before the history window is
        // opened.
        auto store = zelny::openHistoryStore(zelny::defaultHistoryPath());
        const QDate start(2025, 1, 1);
        for (int day = 0; day < 365; ++day) {
            zelny::Reading r;
            const QDate date = start.addDays(day);
            r.takenLocal = date.toString("yyyy-MM-dd").toStdString() + " 21:00:00";
            r.takenUtc = date.toString("yyyy-MM-dd").toStdString() + "T20:00:00Z";
            r.source.name = "Sklep przy Rynku";
            r.table = 1;
            // Rises by one every 20 days and then falls: day 0 gives 10, day 199 gives 19, day 200
            // gives 20, day 364 gives 10 + 36 / 20 = 11.
            const int season = 10 + (day < 200 ? day : 400 - day) / 20;
            for (int n = 1; n <= 300; ++n) {
                // Example: code 5 on day 0 with season 10 gives 35 % 10 = 5, plus 10 because 5 is
                // a multiple of 5, so 15 pieces.
                const std::int64_t pieces = (n * 7 + day * 3) % season + (n % 5 == 0 ? season : 0);
                // Code 5 gets 4900 + 5 * 10000 = 54900; prices repeat every 17 codes.
                const std::int64_t price = 4900 + (n % 17) * 10000;
                r.records.push_back({n, names[(n - 1) % 12], 1 + n % 6, price, {pieces * price, pieces * 1000, 0, 0}});
            }
            store->addReading(r);
        }
    }
    zelny::TFormHistoria& historia = program.formHistoria();
    historia.show();
    // Lets the window lay itself out before the date range is changed.
    settle(300);
    historia.EdOd->setDate(QDate(2025, 1, 1));
    historia.EdDo->setDate(QDate(2025, 12, 31));
    historia.refresh();
    ok &= save(historia, out, "historia");
    // The chart tab is refreshed after the period changes; the readings tab is pictured without a
    // further refresh.
    historia.Zakladki->setCurrentIndex(1);
    historia.CBOkres->setCurrentIndex(1);
    historia.refresh();
    ok &= save(historia, out, "historia-wykres");
    historia.Zakladki->setCurrentIndex(2);
    ok &= save(historia, out, "historia-odczyty");

    for (QWidget* w :
         std::initializer_list<QWidget*>{&program.formGrupy(), &program.formKody(), &program.formKaucje(),
                                         &program.formPowtNazwy(), &program.formRaporty(), &historia})
        w->hide();

    // The communication window after a failed transmission, pictured while
    // it asks whether to repeat.
    program.settings().values.portName = "/dev/zelny4-brak-portu";
    QTimer question;
    // Fires every 200 ms; once a message box is up it pictures both the communication window
    // behind it and the box, then closes the box; it keeps running until Run returns.
    QObject::connect(&question, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        settle(300);
        const QString path = out + "/zsh.png";
        const bool saved = program.formZSH().grab().save(path);
        std::printf("%s %s (%s)\n", saved ? "zapisano" : "BŁĄD", qPrintable(path),
                    qPrintable(program.formZSH().windowTitle()));
        ok &= saved;
        const QString boxPath = out + "/zsh-pytanie.png";
        ok &= box->grab().save(boxPath);
        box->done(0);
    });
    // Paused so the general closer cannot dismiss the question before it is pictured.
    boxes.stop();
    question.start(200);
    // Only ESilentAbort is caught; the tool expects Run to end that way once the question is
    // closed, and any other exception leaves main.
    try {
        program.formZSH().Run("/F\"/tmp/zelny4-grupy.txt\" /T01 /AABDEIJ /XU");
    } catch (const zelny::ESilentAbort&) {
    }
    question.stop();
    boxes.start(100);

    // The modem windows, against the virtual register's modem.
    const auto startSim = [&](QProcess& sim, const QStringList& args) {
        sim.setReadChannel(QProcess::StandardOutput);
        sim.start(bin + "/zelny4-sim", QStringList{"--modem"} + args);
        while (!sim.canReadLine() && sim.waitForReadyRead(5000)) {
        }
        return QString::fromUtf8(sim.readLine()).trimmed().toStdString();
    };
    {
        QProcess slowSim, busySim;
        // The first simulator takes 60000 ms to dial so the dialing picture catches a call in
        // progress; the second answers after 300 ms with result 7 and is paired with the entry
        // named for a busy line.
        const std::string slowPort = startSim(slowSim, {"--dial-time", "60000"});
        const std::string busyPort = startSim(busySim, {"--dial-time", "300", "--dial-result", "7"});
        zelny::ModemList list;
        zelny::ModemSettings modem;
        modem.name = "Modem w biurze";
        modem.port = slowPort;
        list.add(modem);
        modem.name = "Modem USB (zajęta linia)";
        modem.port = busyPort;
        // Set only before the second add; the first entry keeps whatever baud ModemSettings starts
        // with.
        modem.baud = 19200;
        list.add(modem);
        // Written before the list dialog opens so it shows both modems.
        list.write(program.settings().modemListFile());
        modal("modemy", [&] { program.modemList().exec(); });
        program.modemList().properties->setSettings(list.modems()[1]);
        ok &= save(*program.modemList().properties, out, "wlasciwosci-modemu");
        program.modemList().properties->hide();

        zelny::TFormModem& form = program.formModem();
        form.show();
        settle(300);
        form.EdNumber->setText("22 555 12 34");
        ok &= save(form, out, "modem");
        // The first entry, the slow simulator, is still dialing when pictured; the cancel click
        // ends that call.
        form.BBPolaczClick();
        settle(300);
        ok &= save(form, out, "modem-dzwonienie");
        form.BBAnuluj->click();
        settle(300);
        form.CBDev->setCurrentIndex(1);
        form.BBPolaczClick();
        // 1500 ms leaves the busy simulator's 300 ms dial time well past before the picture.
        settle(1500);
        ok &= save(form, out, "modem-zajete");
        form.BBZamknij->click();
        // Both simulators are stopped and waited for so none outlives the tool.
        slowSim.terminate();
        busySim.terminate();
        slowSim.waitForFinished();
        busySim.waitForFinished();
    }
    {
        QProcess sim;
        const std::string port = startSim(sim, {});
        zelny::TFormECRModem& wizard = program.formECRModem();
        wizard.show();
        settle(200);
        ok &= save(wizard, out, "modem-kasy");
        wizard.EdPort->setText(QString::fromStdString(port));
        wizard.baudButtons->button(2)->click();
        wizard.BBNext->click();
        settle(200);
        ok &= save(wizard, out, "modem-kasy-programowanie");
        wizard.hide();
        sim.terminate();
        sim.waitForFinished();
    }

    // The first-run state of the configuration dialog.
    program.settings().firstRun = true;
    ok &= save(program.formKonfig(), out, "konfig-pierwsze");
    program.formKonfig().hide();
    program.settings().firstRun = false;

    // Cleared so the data added above does not count as unsaved work when the main window closes.
    program.dm().Modified = false;
    program.formMain().close();
    // 0 only when every picture was saved, 1 otherwise.
    return ok ? 0 : 1;
}
