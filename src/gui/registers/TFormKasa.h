#pragma once
// One register of the register list: its name, port (the transmission
// settings' choices), speed, model, deposits and number.
#include "registers/RegisterList.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace zelny {

class Dialogs;

class TFormKasa : public QDialog {
    Q_OBJECT
public:
    explicit TFormKasa(Dialogs& dialogs, QWidget* parent = nullptr);

    // Shows entry; others are the registers its name must differ from.
    // The entry as accepted, or nothing when cancelled.
    std::optional<RegisterEntry> edit(const RegisterEntry& entry, const std::vector<RegisterEntry>& others);
    // The entry the controls show.
    RegisterEntry entry() const;
    void show(const RegisterEntry& entry);

    QLineEdit* EdNazwa;
    QComboBox* CBPort;
    QComboBox* CBPredkosc;
    QComboBox* CBModel;
    QCheckBox* CBKaucje;
    QSpinBox* SENumer;

public slots:
    void accept() override;

private:
    Dialogs& dialogs_;
    std::vector<RegisterEntry> others_;
};

} // namespace zelny
