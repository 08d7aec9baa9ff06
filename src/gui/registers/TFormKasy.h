#pragma once
// The register list (kasy.ini): the registers the editors and zelny4-cli
// can send to at once. Add, change and remove; OK writes the list.
#include "registers/RegisterList.h"

#include <QDialog>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;

namespace zelny {

class Dialogs;
class TFormKasa;

class TFormKasy : public QDialog {
    Q_OBJECT
public:
    TFormKasy(std::string listFile, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TFormKasy() override;

    // Reads the list anew and shows it; false (after the message) when the
    // file cannot be read.
    bool load();
    const std::vector<RegisterEntry>& registers() const { return list_; }

    QTableWidget* LVKasy;
    QPushButton* BBDodaj;
    QPushButton* BBZmien;
    QPushButton* BBUsun;
    TFormKasa& formKasa() { return *formKasa_; }

public slots:
    void accept() override;
    int exec() override;

private:
    void fill();
    void add();
    void change();
    void remove();

    std::string listFile_;
    Dialogs& dialogs_;
    std::vector<RegisterEntry> list_;
    TFormKasa* formKasa_;
};

} // namespace zelny
