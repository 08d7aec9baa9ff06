#pragma once
// The desktop program from start to end: the settings read before the first
// window, the data module and every window created once, the recovery
// document kept while data are unsaved, and the settings written whenever a
// dialog changes them and again after the last window is gone.
#include "app/SettingsStore.h"
#include "engine/Transmission.h"
#include "exchange/ExchangeFiles.h"
#include "serial/Clock.h"
#include "telephony/ModemConnection.h"

#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace zelny {

class Configuration;
class DocumentFiles;
class MainFlow;
class ModelProfile;
class QtDialogs;
class QtPrompts;
class RecoveryFile;
class TDM;
class TFormKonfig;
class TFormMain;
class TFormOdczyt;
class TFormUstawienia;
class TFormWait;
class TFormWhatLoad;
class TFormWhatSave;
class TFormWyslanie;
class TFormZSH;
class TFormGrupy;
class TFormKody;
class TFormKaucje;
class TFormPowtNazwy;
class TFormRaporty;
class TFormHistoria;
class HistoryArchive;
class TFormModem;
class ModemListDialog;
class TFormECRModem;
class VirtualRegisterHost;
class TFormKasy;
class TFormWysylanieDoKas;
struct RegisterEntry;

struct ProgramOptions {
    SettingsStore settings = SettingsStore::platformDefault();
    // Where the template documents are; empty: the executable's folder.
    QString programDir;
    // Where the desktop's file association goes; empty: the user's data folder.
    QString dataHome;
    // The person interface; empty: message boxes and the wait window.
    std::function<std::unique_ptr<QtDialogs>(TFormWait&)> makeDialogs;
    // The virtual register's state file; empty: the user's data folder.
    std::string virtualRegisterState;
};

class Program {
public:
    // Reads the settings (Startup) and creates the windows. A settings value
    // of the wrong type raises EZelnyError before any window exists.
    explicit Program(ProgramOptions options);
    ~Program();

    // Shows the main window; a document given is opened after the start-up
    // sequence.
    void show(const QString& document = {});
    // Ends as if the main window were closed, asking nothing: a running
    // transmission is stopped as by "Przerwij", every question still open is
    // cancelled, and the event loop ends; finish() does the rest.
    void terminate();
    // Stores the editors' pending edits, keeps the recovery document (unsaved
    // data) or removes it, removes the exchange files, destroys the windows,
    // then writes the settings (Shutdown). Raises EZelnyError when they
    // cannot be written.
    void finish();
    // Writes the settings now, with the configuration as last applied.
    void storeSettings();

    SettingsStore& settings() { return settings_; }
    const QString& programDir() const { return programDir_; }
    // The exchange files of this process (bare names without a usable TEMP).
    const ExchangeFileNames& exchangeFiles() const { return exchangeFiles_; }
    ModelProfile& profile() { return *profile_; }
    TDM& dm() { return *dm_; }
    Configuration& configuration() { return *configuration_; }
    MainFlow& flow() { return *flow_; }
    RecoveryFile& recovery() { return *recovery_; }
    // The document reader and writer; the editors register their converters here.
    DocumentFiles& documents() { return *documents_; }
    QtDialogs& dialogs() { return *dialogs_; }
    QtPrompts& prompts() { return *prompts_; }
    TFormMain& formMain() { return *formMain_; }
    TFormOdczyt& formOdczyt() { return *formOdczyt_; }
    TFormUstawienia& formUstawienia() { return *formUstawienia_; }
    TFormWait& formWait() { return *formWait_; }
    TFormWhatSave& formWhatSave() { return *formWhatSave_; }
    TFormWhatLoad& formWhatLoad() { return *formWhatLoad_; }
    TFormWyslanie& formWyslanie() { return *formWyslanie_; }
    TFormKonfig& formKonfig() { return *formKonfig_; }
    TFormZSH& formZSH() { return *formZSH_; }
    TFormGrupy& formGrupy() { return *formGrupy_; }
    TFormKody& formKody() { return *formKody_; }
    TFormKaucje& formKaucje() { return *formKaucje_; }
    TFormPowtNazwy& formPowtNazwy() { return *formPowtNazwy_; }
    TFormRaporty& formRaporty() { return *formRaporty_; }
    TFormHistoria& formHistoria() { return *formHistoria_; }
    TFormModem& formModem() { return *formModem_; }
    TFormECRModem& formECRModem() { return *formECRModem_; }
    ModemListDialog& modemList() { return *modemList_; }
    const ModemConnection& modemConnection() const { return modemConnection_; }
    // The built-in virtual register, started by the first transmission to it.
    VirtualRegisterHost& virtualRegister() { return *virtualRegister_; }
    // The stored port and speed, with the virtual register started when the
    // port names it.
    TransmissionSettings transmissionSettings();
    TFormKasy& formKasy() { return *formKasy_; }
    TFormWysylanieDoKas& formWysylanieDoKas() { return *formWysylanieDoKas_; }
    // Sends a table of the editors to registers of the list, their states
    // shown as they go; the window stays until closed.
    void sendToRegisters(int tableIndex, const std::vector<RegisterEntry>& registers);

private:
    // The constructor's steps, in this order. First the settings, the model
    // profile, the data module and the documents;
    void createCore(const ProgramOptions& options);
    // then every window, each fitted to the current model as it is made (the
    // person interface takes the communication window as soon as it exists);
    void createWindows(const ProgramOptions& options);
    // then which window the main window, the person interface and the
    // configuration reach for.
    void connectWindows();
    // The modem list, the modem dialog and their wiring to the main window
    // and the communication window.
    void createModemWindows();
    // The open windows store what they hold and go, without a question.
    void closeWindowsQuietly();
    void destroyWindows();

    SettingsStore settings_;
    QString programDir_;
    ExchangeFileNames exchangeFiles_;
    std::unique_ptr<ModelProfile> profile_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<Configuration> configuration_;
    std::unique_ptr<DocumentFiles> documents_;
    std::unique_ptr<RecoveryFile> recovery_;
    QTimer recoveryTimer_;
    bool terminating_ = false;
    // Ends after the windows, so the communication window has closed its port.
    std::unique_ptr<VirtualRegisterHost> virtualRegister_;
    std::unique_ptr<TFormWait> formWait_;
    std::unique_ptr<QtDialogs> dialogs_;
    std::unique_ptr<TFormUstawienia> formUstawienia_;
    std::unique_ptr<TFormOdczyt> formOdczyt_;
    std::unique_ptr<TFormWhatSave> formWhatSave_;
    std::unique_ptr<TFormWhatLoad> formWhatLoad_;
    std::unique_ptr<TFormWyslanie> formWyslanie_;
    std::unique_ptr<TFormKonfig> formKonfig_;
    std::unique_ptr<TFormZSH> formZSH_;
    std::unique_ptr<TFormGrupy> formGrupy_;
    std::unique_ptr<TFormKody> formKody_;
    std::unique_ptr<TFormKaucje> formKaucje_;
    std::unique_ptr<TFormPowtNazwy> formPowtNazwy_;
    std::unique_ptr<TFormRaporty> formRaporty_;
    std::unique_ptr<HistoryArchive> historyArchive_;
    std::unique_ptr<TFormHistoria> formHistoria_;
    // The established modem connection, published by the modem dialog.
    ModemConnection modemConnection_;
    SystemClock clock_;
    std::unique_ptr<ModemListDialog> modemList_;
    std::unique_ptr<TFormModem> formModem_;
    std::unique_ptr<TFormECRModem> formECRModem_;
    std::unique_ptr<TFormKasy> formKasy_;
    std::unique_ptr<TFormWysylanieDoKas> formWysylanieDoKas_;
    std::unique_ptr<QtPrompts> prompts_;
    std::unique_ptr<MainFlow> flow_;
    std::unique_ptr<TFormMain> formMain_;
};

} // namespace zelny
