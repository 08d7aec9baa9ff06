#pragma once
// "Właściwości modemu": the settings of one modem of the modem list, or the
// connection properties of a line (then without its name).
#ifndef Q_MOC_RUN
#include "telephony/ModemList.h"
#endif

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace zelny {

class Dialogs;

class ModemPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // withName: the name is edited too (the modem list); else only the
    // connection properties.
    ModemPropertiesDialog(Dialogs& dialogs, bool withName, QWidget* parent = nullptr);

    void setSettings(const ModemSettings& settings);
    // The settings as edited; checked on OK.
    ModemSettings settings() const;

    QLineEdit* EdName;
    QComboBox* CBPort;
    QComboBox* CBSpeed;
    QLineEdit* EdInit;
    QRadioButton* RBTone;
    QRadioButton* RBPulse;
    QCheckBox* CBWaitForDialTone;
    QCheckBox* CBSpeaker;

public slots:
    // Stays open with a message while the settings cannot be used.
    void accept() override;

private:
    Dialogs& dialogs_;
    bool withName_;
    ModemSettings base_;
};

} // namespace zelny
