#pragma once
// The modal windows of the main window's commands, as the program shows them.
#include "app/MainFlow.h"

class QWidget;

namespace zelny {

class Dialogs;
class TFormKonfig;
class TFormUstawienia;
class TFormWhatLoad;
class TFormWhatSave;

class QtPrompts : public MainPrompts {
public:
    QtPrompts(Dialogs& dialogs, TFormWhatLoad& whatLoad, TFormWhatSave& whatSave, TFormKonfig& konfig,
              TFormUstawienia& ustawienia);

    // File dialogs and the about window open over this window.
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    std::optional<std::string> openFileName(const std::string& start) override;
    std::optional<std::string> saveFileName(const std::string& start) override;
    std::optional<LoadChoice> whatToLoad(unsigned available) override;
    unsigned whatToSave(bool depositTable) override;
    bool configure() override;
    void transmissionSettings() override;
    void about() override;

private:
    Dialogs& dialogs_;
    TFormWhatLoad& whatLoad_;
    TFormWhatSave& whatSave_;
    TFormKonfig& konfig_;
    TFormUstawienia& ustawienia_;
    QWidget* parent_ = nullptr;
};

} // namespace zelny
