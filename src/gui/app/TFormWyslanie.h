#pragma once
// The send dialog the editors show before sending to the register.
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace zelny {

class TFormUstawienia;

class TFormWyslanie : public QDialog {
    Q_OBJECT
public:
    TFormWyslanie(TFormUstawienia& settings, QWidget* parent = nullptr);

    QPushButton* BBUstawienia;
    QPushButton* BBWyslij;
    // Read the table back after the send and compare it with the editor's.
    QCheckBox* CBSprawdz;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFormUstawienia& settings_;
};

} // namespace zelny
