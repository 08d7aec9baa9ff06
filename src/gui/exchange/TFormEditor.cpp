/*
 * A main window for table editors: a grid over a TableModel on one table, with a menu bar whose
 * items send every command through run, and window events that store the pending edit. run commits
 * the open cell editor and clears the data module's last check stop. It then runs the command
 * through runCommand with the dialogs, and moves the grid to the record a failed check named if
 * that record is in this table. Leaving for another window of the program, or closing, stores the
 * pending edit, and a refused store keeps the window or brings it back. The grid layout is
 * restored from the INI file on the first show and saved on each hide.
 */
#include "gui/exchange/TFormEditor.h"

#include "exchange/SpreadsheetExport.h"
#include "exchange/SpreadsheetImport.h"
#include "gui/app/TFormOdczyt.h"
#include "gui/app/TFormWyslanie.h"
#include "gui/grid/THbDBGrid.h"
#include "gui/grid/TableModel.h"
#include "gui/exchange/TFormImportArkusza.h"
#include "gui/exchange/TFormRaportImportu.h"
#include "gui/QtDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>

namespace zelny {

// The object name is also the INI section for the grid layout, so each editor keeps its own.
// columns fixes the grid's order, and readOnly lists the fields the model will not let the user
// edit.
TFormEditor::TFormEditor(EditorContext context, Table& table, const char* name, const char* caption,
                         std::vector<std::string> columns, std::vector<std::string> readOnly)
    : context_(std::move(context)), table_(table), section_(name) {
    setObjectName(name);
    setWindowTitle(caption);
    model_ = new TableModel(table_, std::move(columns), this);
    for (const std::string& f : readOnly)
        model_->setReadOnly(f);
    // A refused value is shown once the grid has finished moving: a message
    // box opened inside the cell editor's commit would take the focus from
    // an editor still closing, whose commit would then run again.
    model_->setErrorHandler([this](const std::string& m) {
        // m is captured by value, so the queued call still has the message after the handler
        // returns.
        QMetaObject::invokeMethod(
            this, [this, m] { context_.dialogs.tell(m, Severity::Error); }, Qt::QueuedConnection);
    });
    grid_ = new THbDBGrid(*model_, this);
    // Only a plain Return or Enter goes to enterKey_, and only once a subclass has set it.
    // Ctrl+Enter and every other key give false, so the grid handles them itself.
    grid_->setKeyPreview([this](QKeyEvent* e) {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (!enter || (e->modifiers() & Qt::ControlModifier) || !enterKey_) return false;
        return enterKey_(e);
    });
    setCentralWidget(grid_);
    // The default file choice is a save dialog offering xlsx and csv. Picking the CSV filter
    // switches the default suffix, so a name typed as "ceny" becomes "ceny.csv" rather than
    // "ceny.xlsx".
    chooseExportFile = [this] {
        QFileDialog dialog(this, "W jakim pliku mam zapisać arkusz ?");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({"Arkusz Excel (*.xlsx)", "Arkusz CSV (*.csv)"});
        dialog.setDefaultSuffix("xlsx");
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
            dialog.setDefaultSuffix(filter.contains("csv") ? "csv" : "xlsx");
        });
        // A rejected dialog, or one with no file, gives an empty string, which exportSheet takes
        // as cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().constFirst();
    };
}

TFormEditor::~TFormEditor() {
    // The grid may still paint while the window's parts go; the window's
    // callbacks must not be reached by then.
    model_->setRowColour({});
    model_->setErrorHandler({});
    grid_->setKeyPreview({});
    // The grid goes before the model it was built on.
    delete grid_;
    delete model_;
}

// With a null menu the item sits directly on the menu bar, as the check items do. The shortcut
// works anywhere in the window, whichever child has focus. The command is moved into the
// connection and always runs through run.
QAction* TFormEditor::addItem(QMenu* menu, const char* name, const char* caption, const QKeySequence& key,
                              std::function<void()> command) {
    QAction* action = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    action->setObjectName(name);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] { run(command); });
    return action;
}

// commitEdit comes first so the command sees the value still being typed in a cell. LastCheckStop
// is reset before the command, so a stop left by an earlier command is not taken for this one's.
void TFormEditor::run(const std::function<void()>& command) {
    grid_->commitEdit();
    TDM& dm = context_.dm;
    dm.LastCheckStop = {};
    runCommand(context_.dialogs, command);
    // A check that failed on one of this window's records shows it.
    if (dm.LastCheckStop.table == &table_) grid_->showRecord(dm.LastCheckStop.record);
}

// Gives none when the read dialog is cancelled; otherwise gives the states of CBZLicznikami and
// CBUsunPrzedTransmisja, in that order.
std::optional<ReadChoice> TFormEditor::askRead() {
    TFormOdczyt& f = context_.formOdczyt;
    if (f.exec() != QDialog::Accepted) return std::nullopt;
    return ReadChoice{f.CBZLicznikami->isChecked(), f.CBUsunPrzedTransmisja->isChecked()};
}

// Registers are offered only for a whole table, and only when a sendToRegisters callback exists.
// When registers are chosen, this table goes to them under index 0 for MDGrupy, 1 for MDKody and 2
// otherwise, and false tells the caller to skip the normal send. With no registers chosen the
// result is true.
bool TFormEditor::askSend(bool wholeTable) {
    context_.formWyslanie.offerRegisters(wholeTable && context_.sendToRegisters != nullptr);
    if (context_.formWyslanie.exec() != QDialog::Accepted) return false;
    const std::vector<RegisterEntry> registers = context_.formWyslanie.chosenRegisters();
    if (registers.empty()) return true;
    const int index = &table_ == &context_.dm.MDGrupy ? 0 : &table_ == &context_.dm.MDKody ? 1 : 2;
    context_.sendToRegisters(index, registers);
    return false;
}

// The editor opens on focusField only when add reports that a record was added.
void TFormEditor::addRecord(const std::function<bool()>& add, const std::string& focusField) {
    run([&] {
        if (add()) grid_->editCurrent(focusField);
    });
}

// The pending edit is stored before inserting. The new record's editor opens on the field of the
// grid's current column, and a missing current index (column -1) becomes column 0.
void TFormEditor::insertRecord() {
    run([this] {
        StorePendingEdit(table_);
        table_.insert();
        grid_->editCurrent(model_->columnField(std::max(grid_->currentIndex().column(), 0)));
    });
}

// Nothing happens on an empty table. A record still in Insert state is cancelled rather than
// removed.
void TFormEditor::deleteRecord() {
    run([this] {
        if (table_.isEmpty()) return;
        if (table_.state() == TableState::Insert)
            table_.cancel();
        else
            table_.remove();
    });
}

// Made on first use with this window as parent, so Qt deletes it with the window. Later calls
// return the same dialog with its settings.
TFormImportArkusza& TFormEditor::formImport() {
    if (!formImport_) formImport_ = new TFormImportArkusza(this);
    return *formImport_;
}

TFormRaportImportu& TFormEditor::formReport() {
    if (!formReport_) formReport_ = new TFormRaportImportu(this);
    return *formReport_;
}

namespace {

// Gives the data module's index (0 to 2) at which this table is found, or -1 when it is none of
// the three.
int sectionOf(TDM& dm, const Table& table) {
    for (int index = 0; index < 3; ++index)
        if (dm.TableByIndex(index) == &table) return index;
    return -1;
}

} // namespace

// The pending edit is stored before the file is asked for, so the export includes it. Cancel at
// the file dialog or at the counters question stops the export; Yes adds the sales counters and No
// leaves them out.
void TFormEditor::exportSheet() {
    run([this] {
        StorePendingEdit(table_);
        const QString file = chooseExportFile();
        if (file.isEmpty()) return;
        const Dialogs::Answer counters =
            context_.dialogs.ask("Czy zapisać w arkuszu także liczniki sprzedaży ?", Severity::Confirmation);
        if (counters == Dialogs::Answer::Cancel) return;
        ExportTable(table_, sectionOf(context_.dm, table_), file.toStdString(),
                    counters == Dialogs::Answer::Yes);
    });
}

// A cancelled dialog, or an import with no result, ends the command quietly. A clean import, with
// no problems and no unknown columns, is told in a message; otherwise the report goes to the
// report window.
void TFormEditor::importSheet() {
    run([this] {
        StorePendingEdit(table_);
        const auto choice = formImport().choose();
        if (!choice) return;
        const int index = sectionOf(context_.dm, table_);
        const auto result =
            ImportIntoEditor(context_.dm, context_.dialogs, index, choice->fileName, choice->options);
        if (!result) return;
        const std::string report = importReport(*result, index);
        if (result->problems.empty() && result->unknownColumns.empty())
            context_.dialogs.tell(report, Severity::Information);
        else
            formReport().show(report);
    });
}

bool TFormEditor::storeEdits() {
    grid_->commitEdit();
    return storePendingEdit();
}

// reporting_ is set while the error message is up, so the activation change caused by the message
// box is not taken by changeEvent as leaving the window.
bool TFormEditor::storePendingEdit() {
    try {
        StorePendingEdit(table_);
        return true;
    } catch (const std::exception& e) {
        reporting_ = true;
        context_.dialogs.tell(e.what(), Severity::Error);
        reporting_ = false;
        return false;
    }
}

// Only a loss of activation counts, and only while the window is visible and no store error is
// being reported.
void TFormEditor::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow() || reporting_ || !isVisible()) return;
    // Leaving means going to another window of the program. A question or
    // message over this one is not leaving it (the command that put it up
    // has dealt with the edit), even when the message is gone by the time
    // the switch is told; nor is going to another program.
    const QWidget* now = QApplication::activeWindow();
    if (QApplication::activeModalWidget() || !now || !now->isVisible()) return;
    // Leaving the window stores the edit; a broken rule brings it back.
    if (!storePendingEdit()) {
        show();
        raise();
        activateWindow();
    }
}

// When the store is refused the close is ignored, so the window stays open with the error already
// shown.
void TFormEditor::closeEvent(QCloseEvent* event) {
    if (!storePendingEdit()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// The layout is restored only on the first show. The width is then fitted to the grid's preferred
// width and the window is centred on its screen's available area. Later shows keep the window
// where the user left it.
void TFormEditor::showEvent(QShowEvent* event) {
    if (!layoutRestored_) {
        layoutRestored_ = true;
        grid_->restoreLayout(context_.iniFile, section_);
        resize(grid_->preferredWidth(), height());
        if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - rect().center());
        }
    }
    QMainWindow::showEvent(event);
}

void TFormEditor::hideEvent(QHideEvent* event) {
    // Saved on every hide, so the INI file follows each change of column layout.
    grid_->saveLayout(context_.iniFile, section_);
    QMainWindow::hideEvent(event);
}

} // namespace zelny
