#pragma once
#include "registers/RegisterList.h"
// What the groups, codes and deposits windows share: a menu bar over a grid
// on the editor table, the pending edit stored when the window is left or
// closed, the grid layout kept in the INI file, and every command run at
// the edge where its error is shown.
// The core's headers are plain C++ that moc need not read.
#ifndef Q_MOC_RUN
#include "data/TDM.h"
#include "exchange/EditorCommands.h"
#endif

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace zelny {

class TFormImportArkusza;
class TFormOdczyt;
class TFormRaportImportu;
class TFormWyslanie;
class THbDBGrid;
class TableModel;

// Everything an editor window is given.
struct EditorContext {
    TDM& dm;
    const ModelProfile& profile;
    Dialogs& dialogs;
    const ExchangeFileNames& files;
    NumberFormat numbers;
    TFormOdczyt& formOdczyt;
    TFormWyslanie& formWyslanie;
    QString iniFile; // "Zelny4.INI"
    // Sends a table (0 groups, 1 codes, 2 deposits) of the data module to
    // registers of the register list.
    std::function<void(int tableIndex, const std::vector<RegisterEntry>& registers)> sendToRegisters;
};

class TFormEditor : public QMainWindow {
    Q_OBJECT
public:
    TFormEditor(EditorContext context, Table& table, const char* name, const char* caption,
                std::vector<std::string> columns, std::vector<std::string> readOnly);
    ~TFormEditor() override;

    THbDBGrid* grid() { return grid_; }
    TableModel* model() { return model_; }
    // Stores what is being typed and the record being edited, leaving the
    // window open; a broken rule is shown and gives false.
    bool storeEdits();

    // The spreadsheet windows, made on first use.
    TFormImportArkusza& formImport();
    TFormRaportImportu& formReport();
    // The file an export goes to (empty when cancelled); replaceable for tests.
    std::function<QString()> chooseExportFile;

protected:
    // A menu item running command at the edge of the program.
    QAction* addItem(QMenu* menu, const char* name, const char* caption, const QKeySequence& key,
                     std::function<void()> command);
    void run(const std::function<void()>& command);
    // The read and send dialogs.
    std::optional<ReadChoice> askRead();
    // The send dialog; false also when the table went to registers of the
    // list instead (only for a whole table).
    bool askSend(bool wholeTable = true);
    // Enter: a record added by add() gets its editor opened on focusField.
    void addRecord(const std::function<bool()>& add, const std::string& focusField);
    // Insert: a new record before the current one; Ctrl+Del: the current one.
    void insertRecord();
    void deleteRecord();
    // Edycja: "Eksportuj do arkusza…" and "Importuj z arkusza…".
    void exportSheet();
    void importSheet();

    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    EditorContext context_;
    Table& table_;
    std::function<bool(QKeyEvent*)> enterKey_;

private:
    bool storePendingEdit();

    QString section_;
    TableModel* model_;
    THbDBGrid* grid_;
    bool layoutRestored_ = false;
    bool reporting_ = false;
    TFormImportArkusza* formImport_ = nullptr;
    TFormRaportImportu* formReport_ = nullptr;
};

} // namespace zelny
