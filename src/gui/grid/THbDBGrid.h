#pragma once
// The table grid of the editors and lists: a table view on a TableModel that
// keeps the view's current row and the table's cursor together, edits in
// place with pick lists, sorts on a title click, walks its selection in the
// order the rows were picked, lets the window see key presses first and
// keeps its column widths and order in the INI file.
// The core's headers are plain C++ that moc need not read.
#ifndef Q_MOC_RUN
#include "data/Table.h"
#endif

#include <QTableView>
#include <functional>
#include <vector>

namespace zelny {

class TableModel;

class THbDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit THbDBGrid(TableModel& model, QWidget* parent = nullptr);

    TableModel& tableModel() { return model_; }

    // The window's look at a key before the grid acts on it; true = taken.
    void setKeyPreview(std::function<bool(QKeyEvent*)> preview) { keyPreview_ = std::move(preview); }
    // A title click sorts the table on that column (on by default).
    void setSortOnTitleClick(bool on) { sortOnTitle_ = on; }

    // The cell editor opens on every cell that becomes current.
    void setAlwaysEditing(bool on);
    // A list that picks one whole row: the current row is the selection,
    // shown without a frame around a cell.
    void setWholeRows();
    bool wholeRows() const { return wholeRows_; }

    // The selected records in the order they were picked, without those
    // deleted since.
    std::vector<Bookmark> selectedBookmarks() const;

    // Moves to the record, selects its row alone, scrolls it into view and
    // takes the focus.
    void showRecord(Bookmark record);
    // Moves to the cell of the table's current record and opens its editor.
    void editCurrent(const std::string& field);
    // Hands the text of an open cell editor to the table and closes it.
    void commitEdit();
    // Wide enough for every column and the scroll bar.
    int preferredWidth() const;
    // A cell editor is open.
    bool editing() const { return state() == EditingState; }

    // Column widths and order under [section] of the INI file.
    void restoreLayout(const QString& iniFile, const QString& section);
    void saveLayout(const QString& iniFile, const QString& section) const;

    // Gives a key to the window's preview, as the cell editor does for the
    // keys it does not keep.
    bool previewKey(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void followTable(int row);
    bool rowPicked(int row) const;

    TableModel& model_;
    std::function<bool(QKeyEvent*)> keyPreview_;
    bool sortOnTitle_ = true;
    bool syncing_ = false;
    bool wholeRows_ = false;
    std::vector<Bookmark> picked_;
};

} // namespace zelny
