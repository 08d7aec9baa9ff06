#pragma once
// "Modemy": the modem list, each change written to its file at once.
#include <QDialog>
#include <string>

class QListWidget;
class QPushButton;

namespace zelny {

class Dialogs;
class ModemPropertiesDialog;

class ModemListDialog : public QDialog {
    Q_OBJECT
public:
    // file: where the list is kept. properties: the dialog a modem is edited in.
    ModemListDialog(Dialogs& dialogs, std::string file, QWidget* parent = nullptr);
    ~ModemListDialog() override;

    // Reads the list again and shows it modally.
    int exec() override;

    void addModem();
    void editModem();
    void removeModem();

    QListWidget* LBModems;
    QPushButton* BBDodaj;
    QPushButton* BBZmien;
    QPushButton* BBUsun;
    QPushButton* BBZamknij;
    ModemPropertiesDialog* properties;

private:
    void fill(std::uint32_t select);
    void updateButtons();

    Dialogs& dialogs_;
    std::string file_;
};

} // namespace zelny
