#pragma once
// The send dialog the editors show before sending to the register.
#include "registers/RegisterList.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace zelny {

class TFormUstawienia;

class TFormWyslanie : public QDialog {
    Q_OBJECT
public:
    TFormWyslanie(TFormUstawienia& settings, QWidget* parent = nullptr);

    QPushButton* BBUstawienia;
    QPushButton* BBWyslij;
    // Where to: the register of the transmission settings, one register of
    // the list or all of them; shown while the list holds registers.
    QComboBox* CBDokad;

    // What gives the register list when the dialog is shown (none: no choice).
    void setRegisterList(std::function<std::vector<RegisterEntry>()> list) { list_ = std::move(list); }
    // Before the next show: whether the choice of registers is offered (a
    // whole table, not selected rows).
    void offerRegisters(bool offer) { offerRegisters_ = offer; }
    // The registers chosen; empty for the register of the transmission settings.
    std::vector<RegisterEntry> chosenRegisters() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFormUstawienia& settings_;
    QLabel* lbDokad_;
    std::function<std::vector<RegisterEntry>()> list_;
    std::vector<RegisterEntry> registers_;
    bool offerRegisters_ = true;
};

} // namespace zelny
