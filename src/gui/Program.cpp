/*
 * Builds and owns every long-lived object of the desktop program: the settings, model profile,
 * data module, documents, recovery file and every window. The constructor runs createCore,
 * createWindows and connectWindows in that order, since windows need the core objects and the
 * wiring needs the windows. The windows share settings_, profile_ and dialogs_, and the profile's
 * followers refit the windows when the configuration changes. To end, terminate() stops the event
 * loop and finish() saves, cleans up, destroys the windows in a fixed order and writes the
 * settings.
 */
#include "gui/Program.h"

#include "registers/RegisterJobs.h"
#include "registers/VirtualRegisterHost.h"
#include "gui/registers/TFormKasy.h"
#include "gui/registers/TFormWysylanieDoKas.h"

#include "app/Configuration.h"
#include "app/DocumentFiles.h"
#include "gui/app/FileAssociation.h"
#include "app/MainFlow.h"
#include "app/Recovery.h"
#include "common/Errors.h"
#include "data/ModelProfile.h"
#include "gui/app/QtPrompts.h"
#include "data/TDM.h"
#include "gui/app/TFormKonfig.h"
#include "gui/app/TFormMain.h"
#include "gui/app/TFormOdczyt.h"
#include "gui/app/TFormUstawienia.h"
#include "gui/app/TFormWait.h"
#include "gui/app/TFormWyslanie.h"
#include "gui/docfile/TFormWhatLoad.h"
#include "gui/docfile/TFormWhatSave.h"
#include "gui/engine/TFormZSH.h"
#include "exchange/ExchangeFiles.h"
#include "gui/exchange/TFormGrupy.h"
#include "gui/exchange/TFormKaucje.h"
#include "gui/exchange/TFormKody.h"
#include "gui/exchange/TFormPowtNazwy.h"
#include "gui/exchange/TFormRaporty.h"
#include "gui/history/TFormHistoria.h"
#include "history/HistoryArchive.h"
#include "gui/QtDialogs.h"
#include "gui/SystemLocale.h"
#include "gui/telephony/ModemListDialog.h"
#include "gui/telephony/TFormECRModem.h"
#include "gui/telephony/TFormModem.h"
#include "serial/PlatformPort.h"
#include "telephony/ModemList.h"

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QDir>

namespace zelny {

// options.settings has been moved into settings_ here, so the later steps must read settings_ and
// not options.settings.
Program::Program(ProgramOptions options) : settings_(std::move(options.settings)) {
    createCore(options);
    createWindows(options);
    connectWindows();
}

void Program::createCore(const ProgramOptions& options) {
    // Startup: the program's folder, the exchange file names, the document
    // type, the ten values and the model derived from them.
    programDir_ = options.programDir.isEmpty() ? QCoreApplication::applicationDirPath() : options.programDir;
    // A trailing slash lets file names be appended directly to the program folder.
    if (!programDir_.endsWith('/')) programDir_ += '/';
    const QString executable = QCoreApplication::applicationFilePath();
    exchangeFiles_ = systemExchangeFileNames();
    RegisterDocumentType(options.dataHome.isEmpty() ? userDataHome() : options.dataHome, executable);
    // The settings are loaded before ApplyModel, which takes the model, deposit and EPROM values
    // from them.
    settings_.load();
    profile_ = std::make_unique<ModelProfile>();
    profile_->ApplyModel(settings_.values.kasa, settings_.values.kaucje, settings_.values.eprom235);

    // Order matters: the data module needs the profile, the configuration needs both, the
    // documents need the data module, and the recovery file needs the documents and the data
    // module.
    dm_ = std::make_unique<TDM>(*profile_);
    dm_->setNumberFormat(systemNumberFormat());
    configuration_ = std::make_unique<Configuration>(*profile_, *dm_, settings_.firstRun);
    documents_ = std::make_unique<DocumentFiles>(*dm_, systemNumberFormat());
    recovery_ = std::make_unique<RecoveryFile>(RecoveryFile::defaultPath(), *documents_, *dm_);
}

TransmissionSettings Program::transmissionSettings() {
    TransmissionSettings s{settings_.values.portName, settings_.values.baud};
    // The modem's handle is used only when the port is the modem marker and the call is up;
    // otherwise no handle is set.
    if (s.portName == kModemPortMarker && modemConnection_.up()) s.portHandle = modemConnection_.handle;
    s.portName = virtualRegister_->portFor(s.portName, profile_->config());
    return s;
}

void Program::sendToRegisters(int tableIndex, const std::vector<RegisterEntry>& registers) {
    const EditorTableDocument document(*dm_, tableIndex, systemNumberFormat());
    RegisterRun run(registers, *virtualRegister_);
    formWysylanieDoKas_->setWindowModality(Qt::ApplicationModal);
    // The work lambda holds document and run by reference; exec() below keeps this frame alive
    // while the modal window uses it.
    formWysylanieDoKas_->run(run, [&] { return run.run(sendTableWork(document.path(), tableIndex, systemNumberFormat())); });
    formWysylanieDoKas_->exec();
}

void Program::createWindows(const ProgramOptions& options) {
    // Created before any window, so windows that transmit can reach it; with no state path given,
    // the default constructor is used.
    virtualRegister_ = options.virtualRegisterState.empty()
                           ? std::make_unique<VirtualRegisterHost>()
                           : std::make_unique<VirtualRegisterHost>(options.virtualRegisterState);
    formWait_ = std::make_unique<TFormWait>();
    dialogs_ =
        options.makeDialogs ? options.makeDialogs(*formWait_) : std::make_unique<QtDialogs>(*formWait_);
    // The modem's port while its connection is established (the main
    // window's disconnect command is offered).
    formUstawienia_ = std::make_unique<TFormUstawienia>(
        settings_.values,
        [this] {
            // formMain_ is created later, at the end of this method, so the lambda checks it
            // before use.
            return formMain_ && formMain_->TBDisconnect->isEnabled() && modemConnection_.up()
                       ? ModemPort(modemConnection_.portName)
                       : ModemPort();
        },
        *dialogs_);
    formOdczyt_ = std::make_unique<TFormOdczyt>(*formUstawienia_);
    formWhatSave_ = std::make_unique<TFormWhatSave>();
    formWhatLoad_ = std::make_unique<TFormWhatLoad>();
    formWyslanie_ = std::make_unique<TFormWyslanie>(*formUstawienia_);
    formKasy_ = std::make_unique<TFormKasy>(settings_.registerListFile(), *dialogs_);
    formWysylanieDoKas_ = std::make_unique<TFormWysylanieDoKas>();
    formUstawienia_->setRegisterListWindow([this] { formKasy_->exec(); });
    // The send dialog offers the registers of the list; a list that cannot
    // be read offers none (the list window says why when opened).
    formWyslanie_->setRegisterList([this] {
        try {
            return readRegisterList(settings_.registerListFile());
        } catch (const EZelnyError&) {
            // An unreadable list yields an empty list, and the send dialog offers no registers.
            return std::vector<RegisterEntry>{};
        }
    });
    formKonfig_ = std::make_unique<TFormKonfig>(*configuration_);
    prompts_ = std::make_unique<QtPrompts>(*dialogs_, *formWhatLoad_, *formWhatSave_, *formKonfig_,
                                           *formUstawienia_);
    flow_ = std::make_unique<MainFlow>(*dialogs_, *prompts_, *documents_, *dm_, *configuration_,
                                       programDir_.toStdString());
    flow_->setRecovery(recovery_.get());
    formMain_ = std::make_unique<TFormMain>(*flow_, *dialogs_, QString::fromStdString(settings_.placementFile()));
    formMain_->followProfile(*profile_);

    // The communication window takes the port and speed stored at the moment
    // a transmission starts; the modem marker means the connected call's port.
    formZSH_ = std::make_unique<TFormZSH>(*dialogs_, [this] { return transmissionSettings(); });
    // Must run after formMain_ and formZSH_ exist: the modem windows take the main window as
    // parent, and the communication window is given their port-use hook.
    createModemWindows();
    dialogs_->setTransmissionWindow(formZSH_.get());
    // One context shared by the group, code and deposit editors; their send command goes to
    // sendToRegisters.
    const EditorContext editors{*dm_,
                                *profile_,
                                *dialogs_,
                                exchangeFiles_,
                                systemNumberFormat(),
                                *formOdczyt_,
                                *formWyslanie_,
                                QString::fromStdString(settings_.placementFile()),
                                [this](int index, const std::vector<RegisterEntry>& registers) {
                                    sendToRegisters(index, registers);
                                }};
    formGrupy_ = std::make_unique<TFormGrupy>(editors);
    formKody_ = std::make_unique<TFormKody>(editors);
    formKaucje_ = std::make_unique<TFormKaucje>(editors);
    formRaporty_ = std::make_unique<TFormRaporty>(*dm_, *profile_, *dialogs_, exchangeFiles_,
                                                  systemNumberFormat(), *formOdczyt_,
                                                  settings_.values.raportNaPodst, QString::fromStdString(settings_.placementFile()));
    formRaporty_->followProfile(*profile_);
    // Every read with counters goes into the sales history, with the port
    // and model of the moment.
    historyArchive_ = std::make_unique<HistoryArchive>(defaultHistoryPath(), [this] {
        // Evaluated at each read, so the archive records the port and model current at that
        // moment.
        return registerIdentityOf("", settings_.values.portName, profile_->config());
    });
    formGrupy_->commands.operations.readingSink = historyArchive_.get();
    formKody_->commands.operations.readingSink = historyArchive_.get();
    formKaucje_->commands.operations.readingSink = historyArchive_.get();
    formRaporty_->setReadingSink(historyArchive_.get());
    formHistoria_ = std::make_unique<TFormHistoria>(defaultHistoryPath(), *dialogs_, systemNumberFormat(),
                                                    QString::fromStdString(settings_.placementFile()));
    formPowtNazwy_ =
        std::make_unique<TFormPowtNazwy>(*dm_, *dialogs_, QString::fromStdString(settings_.placementFile()), [this](int where) {
            // 0 opens the group editor; any other value opens the code editor.
            QWidget* editor = where == 0 ? static_cast<QWidget*>(formGrupy_.get()) : formKody_.get();
            editor->show();
            editor->raise();
            editor->activateWindow();
        });
}

void Program::createModemWindows() {
    modemList_ = std::make_unique<ModemListDialog>(*dialogs_, settings_.modemListFile(), formMain_.get());
    TFormModem::Hooks hooks;
    hooks.openModemList = [this] { modemList_->exec(); };
    hooks.disconnect = [this] { formMain_->disconnectModem(); };
    hooks.useModemPort = [this] {
        // Choosing the modem port stores the marker and writes the settings at once.
        settings_.values.portName = kModemPortMarker;
        runCommand(*dialogs_, [this] { storeSettings(); });
    };
    formModem_ = std::make_unique<TFormModem>(
        *dialogs_, modemConnection_,
        [file = settings_.modemListFile()] { return ModemList::read(file).modems(); },
        [](PortReporter& reporter, const std::string& name) { return OpenPlatformPort(reporter, name, -1); },
        clock_, hooks, formMain_.get());
    formZSH_->setCallPortUse([this](bool inUse) { formModem_->setPortInUse(inUse); });
    formECRModem_ = std::make_unique<TFormECRModem>(
        *dialogs_, [](PortReporter& reporter, const std::string& name) { return OpenPlatformPort(reporter, name, -1); },
        clock_, formMain_.get());
    formMain_->setModemWindows(formModem_.get(), formECRModem_.get());
}

void Program::connectWindows() {
    dialogs_->setDuplicateNamesWindow([this] { formPowtNazwy_->showList(); });
    formMain_->setEditorWindow(TFormMain::Editor::Raporty, formRaporty_.get());
    formMain_->setEditorWindow(TFormMain::Editor::Historia, formHistoria_.get());
    formMain_->setEditorWindow(TFormMain::Editor::Grupy, formGrupy_.get());
    formMain_->setEditorWindow(TFormMain::Editor::Kody, formKody_.get());
    formMain_->setEditorWindow(TFormMain::Editor::Kaucje, formKaucje_.get());
    formMain_->setOtherWindows(
        [this] {
            // Stores the edits of each visible editor, stopping with false at the first that
            // refuses.
            for (TFormEditor* e : std::initializer_list<TFormEditor*>{formGrupy_.get(), formKody_.get(),
                                                                      formKaucje_.get()})
                if (e->isVisible() && !e->storeEdits()) return false;
            return true;
        },
        [this] {
            // Closes each visible window; false as soon as one refuses to close.
            for (QWidget* w :
                 std::initializer_list<QWidget*>{formGrupy_.get(), formKody_.get(), formKaucje_.get(),
                                                 formPowtNazwy_.get(), formRaporty_.get(), formHistoria_.get()})
                if (w->isVisible() && !w->close()) return false;
            return true;
        });

    // The settings are written as soon as a dialog that changes them is
    // accepted, so a program that is killed keeps them.
    const auto store = [this] { runCommand(*dialogs_, [this] { storeSettings(); }); };
    QObject::connect(formKonfig_.get(), &QDialog::accepted, formKonfig_.get(), store);
    QObject::connect(formUstawienia_.get(), &QDialog::accepted, formUstawienia_.get(), store);
    QObject::connect(formRaporty_->CBNaPodstDanych, &QComboBox::activated, formRaporty_.get(),
                     [this, store](int index) {
                         // The chosen report basis is kept in the settings and written
                         // immediately.
                         settings_.values.raportNaPodst = index;
                         store();
                     });

    // The recovery document follows the unsaved data; its own schedule
    // decides, this only gives it the chance.
    recoveryTimer_.setInterval(1000);
    QObject::connect(&recoveryTimer_, &QTimer::timeout, [this] {
        // The recovery file gets steps only after the main flow has been shown once.
        if (flow_->shownOnce()) recovery_->step(RecoverySchedule::Clock::now());
    });
    recoveryTimer_.start();
    configuration_->addFollower([this](const ModelProfile& p) {
        formMain_->followProfile(p);
        // The deposit editor is hidden when the new profile has no deposit table.
        if (!p.DepositTable) formKaucje_->hide();
        formRaporty_->followProfile(p);
        formGrupy_->updateVatPickList();
    });
    dialogs_->setParentWindow(formMain_.get());
    prompts_->setParentWindow(formMain_.get());
}

Program::~Program() {
    // The timer stops before the windows and the flow are destroyed, so its slot cannot reach them
    // afterwards.
    recoveryTimer_.stop();
    destroyWindows();
}

void Program::show(const QString& document) {
    // A missing TEMP folder is only reported; the start continues.
    if (exchangeFiles_.tempPrefix.empty())
        dialogs_->tell("Nie mogę uzyskać nazwy katalogu tymczasowego (TEMP) lub jest ona zbyt długa",
                       Severity::Error);
    if (!document.isEmpty())
        flow_->setStartupDocument(QDir::current().absoluteFilePath(document).toStdString());
    formMain_->showPlaced();
}

// Editors go before the objects they use; the person interface drops its pointers to the
// communication window and the duplicate-name window before those go, and it is destroyed after
// every window that uses it, with the wait window last. Resetting an empty pointer does nothing,
// so a second call after finish() is harmless.
void Program::destroyWindows() {
    formHistoria_.reset();
    // The call ends with the program.
    formECRModem_.reset();
    formModem_.reset();
    modemList_.reset();
    formWysylanieDoKas_.reset();
    formKasy_.reset();
    formRaporty_.reset();
    formPowtNazwy_.reset();
    formKaucje_.reset();
    formKody_.reset();
    formGrupy_.reset();
    // Guarded because a second call finds dialogs_ already gone.
    if (dialogs_) {
        dialogs_->setTransmissionWindow(nullptr);
        dialogs_->setDuplicateNamesWindow({});
    }
    formZSH_.reset();
    formMain_.reset();
    flow_.reset();
    prompts_.reset();
    formKonfig_.reset();
    formWyslanie_.reset();
    formWhatLoad_.reset();
    formWhatSave_.reset();
    formOdczyt_.reset();
    formUstawienia_.reset();
    dialogs_.reset();
    formWait_.reset();
}

void Program::terminate() {
    // Only the first call acts; later calls return at once.
    if (terminating_) return;
    terminating_ = true;
    // Quiet mode makes the person interface stop asking or reporting during the shutdown.
    dialogs_->setQuiet(true);
    formZSH_->stopTransmission();
    // Every event loop ends, the modal ones first; the communication window
    // waits for its stopped transmission before its own ends.
    QCoreApplication::exit(0);
}

void Program::closeWindowsQuietly() {
    dialogs_->setQuiet(true);
    for (QWidget* w : std::initializer_list<QWidget*>{formGrupy_.get(), formKody_.get(), formKaucje_.get(),
                                                      formPowtNazwy_.get(), formRaporty_.get(), formHistoria_.get()})
        if (w->isVisible() && !w->close()) w->hide(); // a record that breaks a rule stays out
    if (formMain_->isVisible()) {
        // The main window's placement is saved before it is hidden.
        formMain_->savePlacementOnce();
        formMain_->hide();
    }
}

void Program::finish() {
    recoveryTimer_.stop();
    // After destroyWindows formMain_ is empty, so this step is skipped when finish runs again.
    if (formMain_) closeWindowsQuietly();
    try {
        recovery_->atExit();
    } catch (const EZelnyError&) {
        // Nowhere left to report it; the settings below still go.
    }
    // Exchange files are removed while every window is gone from view but before the windows are
    // destroyed.
    DeleteExchangeFiles(exchangeFiles_.all());
    destroyWindows();
    // Written last, after the windows are destroyed; profile_ is still alive, and a failure raises
    // past this point.
    storeSettings();
}

void Program::storeSettings() {
    // The configuration as last applied goes back with the rest.
    const ModelConfig& config = profile_->config();
    // Copies the applied model, EPROM and deposit values back so the next start applies the same
    // model.
    settings_.values.kasa = config.kasa;
    settings_.values.eprom235 = config.eprom235;
    settings_.values.kaucje = config.kaucje;
    settings_.save();
}

} // namespace zelny
