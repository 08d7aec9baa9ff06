#pragma once
// The read dialog the editors show before reading from the register.
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace zelny {

class TFormUstawienia;

class TFormOdczyt : public QDialog {
    Q_OBJECT
public:
    TFormOdczyt(TFormUstawienia& settings, QWidget* parent = nullptr);

    QCheckBox* CBUsunPrzedTransmisja;
    QCheckBox* CBZLicznikami;
    QPushButton* BBUstawienia;
    QPushButton* BBOdczytaj;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFormUstawienia& settings_;
};

} // namespace zelny
