#pragma once
// The send dialog the editors show before sending to the register.
#include <QDialog>

class QPushButton;

namespace zelny {

class TFormUstawienia;

class TFormWyslanie : public QDialog {
    Q_OBJECT
public:
    TFormWyslanie(TFormUstawienia& settings, QWidget* parent = nullptr);

    QPushButton* BBUstawienia;
    QPushButton* BBWyslij;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFormUstawienia& settings_;
};

} // namespace zelny
