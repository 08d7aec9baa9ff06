#pragma once
// "Połączenie modemowe": picks one of the modems, dials a number and, once the
// call is connected, publishes the call's open port for transmissions.
#ifndef Q_MOC_RUN
#include "telephony/HbTAPI.h"
#include "telephony/ModemConnection.h"
#endif

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelny {

class Dialogs;
class ModemPropertiesDialog;

class TFormModem : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // The modem list editor; called when the user asks for it.
        std::function<void()> openModemList;
        // The main window's disconnect action, after a call has dropped.
        std::function<void()> disconnect;
        // The transmission settings' port becomes the modem marker.
        std::function<void()> useModemPort;
    };

    TFormModem(Dialogs& dialogs, ModemConnection& connection, THbTAPI::LineSource lines,
               THbTAPI::PortMaker makePort, Clock& clock, Hooks hooks, QWidget* parent = nullptr);
    ~TFormModem() override;

    // Ends any call and clears the published connection.
    void HangUp();
    bool IsLineOpen() const { return tapi_->isOpen(); }
    // While a transmission reads the call's port.
    void setPortInUse(bool inUse) { tapi_->setPortInUse(inUse); }
    THbTAPI& tapi() { return *tapi_; }

    void BBPolaczClick();
    void BBAnulujClick() { HangUp(); }
    void BBWlasciwosciClick();
    void CBDevChange();

    QLabel* Linia;
    QComboBox* CBDev;
    QLabel* Label1;
    QLineEdit* EdNumber;
    QPushButton* BBWlasciwosci;
    QPushButton* BBModemy;
    QPushButton* BBPolacz;
    QPushButton* BBAnuluj;
    QPushButton* BBZamknij;
    QPlainTextEdit* Memo1;
    ModemPropertiesDialog* properties;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void initialiseWhenNeeded();
    void FillDeviceList();
    // The chosen entry's line index; raises "Błąd GCD" without one.
    int selectedDevice() const;
    std::string storeKey() const;
    void EnableControls();
    void DisableControls();
    void log(const std::string& text);
    void onNotification(const LineNotification& n);
    void publishConnection();
    void endCall(const std::string& text);

    Dialogs& dialogs_;
    ModemConnection& connection_;
    Hooks hooks_;
    std::unique_ptr<THbTAPI> tapi_;
    bool needsInitialisation_ = true;
    std::vector<int> deviceList_;
    std::map<std::string, std::string> store_; // line key -> its configuration block
    std::uint32_t rememberedDevice_ = 0;
};

} // namespace zelny
