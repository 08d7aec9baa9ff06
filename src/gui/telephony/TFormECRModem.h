#pragma once
// "Programowanie modemu kasy": the modem that is to answer at the register is
// connected to the PC, its port opened at the chosen speed and the modem
// programmed, step by step in a log, before it goes to the register.
#ifndef Q_MOC_RUN
#include "telephony/RegisterModemSetup.h"
#endif

#include <QDialog>
#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace zelny {

class Dialogs;

class TFormECRModem : public QDialog {
    Q_OBJECT
public:
    TFormECRModem(Dialogs& dialogs, TSimpleCOMM::PortMaker makePort, Clock& clock, QWidget* parent = nullptr);
    ~TFormECRModem() override;

    void RGBaudClick();
    void BBNextClick();
    int chosenSpeed() const { return speed_; }
    bool portOpen() const { return comm_ != nullptr; }

    QStackedWidget* pages;
    QWidget* TSInfo;
    QWidget* TSProgram;
    QLineEdit* EdPort;
    QGroupBox* RGBaud;
    QButtonGroup* baudButtons;
    QPlainTextEdit* Memo;
    QLabel* LStatus;
    QPushButton* BBPrior;
    QPushButton* BBNext;
    QPushButton* BBZamknij;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Dialogs& dialogs_;
    TSimpleCOMM::PortMaker makePort_;
    Clock& clock_;
    int speed_ = 0;
    std::unique_ptr<TSimpleCOMM> comm_;
};

} // namespace zelny
