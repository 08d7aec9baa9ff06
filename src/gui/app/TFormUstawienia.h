#pragma once
// The transmission settings dialog: port and speed.
#include "app/TransmissionSettings.h"
#include "serial/SerialDevices.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace zelny {

class Dialogs;

class TFormUstawienia : public QDialog {
    Q_OBJECT
public:
    // stored: the settings the dialog shows and changes; modem: the modem's
    // port while its connection is established.
    TFormUstawienia(StoredSettings& stored, std::function<ModemPort()> modem, Dialogs& dialogs,
                    QWidget* parent = nullptr);

    // Brings the stored port and speed into the controls.
    void PrepareTransmissionSettings();
    // The other-port name as typed: checked, and the modem chosen when it
    // names the modem's port.
    std::string ValidatePortName();
    // The devices the other-port box offers (at start, those present). The
    // list shows each with its description; choosing one puts its path in
    // the box.
    void offerDevices(const std::vector<SerialDevice>& devices);

    QRadioButton* RBP1;
    QRadioButton* RBP2;
    QRadioButton* RBPother;
    QComboBox* EdPortName;
    QRadioButton* RBModem;
    QRadioButton* RBVirtual;
    // Opens the register list; shown once there is a list window to open.
    QPushButton* BBKasy;
    void setRegisterListWindow(std::function<void()> open);
    QGroupBox* GBPort;
    QGroupBox* RGPredkosc;
    QRadioButton* speedButton(int baud) const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PortButton selectedPort() const;
    int selectedSpeed() const;

    StoredSettings& stored_;
    std::function<ModemPort()> modem_;
    Dialogs& dialogs_;
    QRadioButton* speeds_[4];
};

} // namespace zelny
