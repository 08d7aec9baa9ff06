/*
 * A QTableView over a TableModel that keeps the view's current cell and the table's cursor in step
 * both ways. followTable moves the view when the table's current row moves, and currentChanged
 * moves the table when the person moves the view; syncing_ stops each move from echoing back into
 * the other. Cell editors come from GridDelegate, which picks a combo box or a line edit and
 * filters keys through TypingRules. Picked rows are kept as bookmarks in pick order and checked
 * against the live selection when read. Keys go first to an optional preview callback, and column
 * widths and order are stored in an INI file.
 */
#include "gui/grid/THbDBGrid.h"

#include "gui/grid/TableModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QStyledItemDelegate>
#include <algorithm>

namespace zelny {

namespace {

// A key with Alt or Ctrl is a command, never typing. Ctrl and Alt together
// are AltGr on Windows, which types the Polish letters.
bool isCommandChord(const QKeyEvent* key) {
    const Qt::KeyboardModifiers m = key->modifiers();
    const bool ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier;
    // Ctrl+C gives ctrl true and alt false, so it is a command; Ctrl+Alt+E gives both, so it is
    // typing unless Meta is also held.
    return (ctrl != alt) || (m & Qt::MetaModifier);
}

bool typesText(const QKeyEvent* key) {
    // Only keys whose text starts with a printable character count; arrows carry no text and Tab
    // or Enter no printable one, so they pass untouched.
    return !key->text().isEmpty() && key->text().at(0).isPrint();
}

// What typing into a cell's text may do: no command keys, no more than the
// field's width where the text shown is the text stored, and in a
// one-character field each typed character replaces the value, upper-cased
// where the field's edit mask says so (">").
class TypingRules : public QObject {
public:
    // Parented to the line edit, so the filter lives and dies with the editor it guards.
    TypingRules(QLineEdit& line, const FieldDef& field) : QObject(&line), line_(line) {
        // Only string fields shown as stored (no getText) get limits; every other field keeps no
        // length limit and no one-character behaviour.
        if (field.kind != FieldKind::String || field.getText) return;
        line.setMaxLength(field.size);
        oneCharacter_ = field.size == 1;
        // A mask starting with '>' upper-cases, e.g. typing 'a' into a one-character field stores
        // 'A'.
        upperCase_ = field.editMask.starts_with('>');
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!typesText(key)) return false;
        // Returning true swallows the key, so a printable key with a command chord never reaches
        // the line edit.
        if (isCommandChord(key)) return true;
        if (!oneCharacter_) return false;
        // The whole text is replaced, so the field holds exactly the last key typed.
        line_.setText(upperCase_ ? key->text().toUpper() : key->text());
        return true;
    }

private:
    QLineEdit& line_;
    bool oneCharacter_ = false;
    bool upperCase_ = false;
};

// Cell editors: a combo box where the column has a pick list, else a line
// edit, both typed into by the field's TypingRules. Enter commits the cell
// and then reaches the window (so Enter in an open cell still adds a record).
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(THbDBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        TableModel& model = grid_.tableModel();
        // An empty pick list for the column means a plain editor.
        const QStringList items = model.pickList(index.column());
        QWidget* editor = nullptr;
        QLineEdit* line = nullptr;
        if (items.isEmpty()) {
            // If the default editor is not a line edit, line stays null and no TypingRules are
            // installed.
            editor = QStyledItemDelegate::createEditor(parent, option, index);
            line = qobject_cast<QLineEdit*>(editor);
        } else {
            auto* box = new QComboBox(parent);
            // Editable, so text outside the list can be typed as well.
            box->setEditable(true);
            box->addItems(items);
            editor = box;
            line = box->lineEdit();
        }
        // Installed on the editor itself: a combo box takes the keys for its
        // line edit.
        if (line)
            editor->installEventFilter(
                new TypingRules(*line, model.table().fieldDef(model.columnField(index.column()))));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // setCurrentText shows the stored text even when it is not one of the list items.
            box->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The text typed or picked is stored, not an item index.
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // In whole-row mode the current cell gets no focus frame, so the row looks selected as one
        // piece.
        if (grid_.wholeRows()) option->state &= ~QStyle::State_HasFocus;
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        // Ctrl+Del is the window's (delete the record), not the cell's.
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Ignoring the ShortcutOverride keeps the editor from claiming Ctrl+Del, so the key
            // can reach the window's shortcut.
            if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
                event->ignore();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Ctrl+Enter is left alone here; plain Enter commits, closes the editor and only then
            // goes to the preview, so the preview sees the stored value.
            if (enter && !(key->modifiers() & Qt::ControlModifier)) {
                auto* editor = qobject_cast<QWidget*>(object);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // The key is consumed whether or not the preview takes it, so the view does not
                // also act on it.
                grid_.previewKey(key);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    THbDBGrid& grid_;
};

} // namespace

THbDBGrid::THbDBGrid(TableModel& model, QWidget* parent) : QTableView(parent), model_(model) {
    setModel(&model_);
    setItemDelegate(new GridDelegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Typing over a cell opens its editor and passes the key into it.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // A column is as wide as its field's display width or its title.
    const QFontMetrics header(horizontalHeader()->font());
    for (int c = 0; c < model_.columnCount(); ++c) {
        // At least 4 characters. Example: display width 10, average character width 7 and a title
        // 50 px wide give max(70, 50) + 16 = 86 px.
        const int chars = std::max(model_.table().fieldDef(model_.columnField(c)).displayWidth, 4);
        const int title =
            header.horizontalAdvance(model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        setColumnWidth(c, std::max(fontMetrics().averageCharWidth() * chars, title) + 16);
    }
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (sortOnTitle_) model_.sortByColumn(column);
    });
    connect(&model_, &TableModel::currentRowMoved, this, &THbDBGrid::followTable);
    // A reset may drop any record, so all picks are forgotten.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { picked_.clear(); });
    // Starts on the table's current record.
    followTable(model_.table().currentRow());
}

int THbDBGrid::preferredWidth() const {
    // A frame on both sides plus the vertical scroll bar's width, whether or not the bar is shown.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < model_.columnCount(); ++c)
        width += columnWidth(c);
    return width;
}

void THbDBGrid::setAlwaysEditing(bool on) {
    // Adds or removes only CurrentChanged and leaves the other triggers set in the constructor.
    setEditTriggers(on ? editTriggers() | QAbstractItemView::CurrentChanged
                       : editTriggers() & ~QAbstractItemView::CurrentChanged);
}

void THbDBGrid::setWholeRows() {
    wholeRows_ = true;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // An existing current cell becomes a selected whole row at once.
    const QModelIndex now = currentIndex();
    if (now.isValid())
        selectionModel()->select(now, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void THbDBGrid::followTable(int row) {
    // Out-of-range rows, such as -1 for no record, are ignored.
    if (row < 0 || row >= model_.rowCount()) return;
    const QModelIndex now = currentIndex();
    // Nothing to do when the view is already on that row and, in whole-row mode, that row is also
    // selected.
    if (now.isValid() && now.row() == row && (!wholeRows_ || rowPicked(row))) return;
    // syncing_ keeps currentChanged from moving the table back while the view follows it.
    syncing_ = true;
    const int column = now.isValid() ? now.column() : 0;
    // In cell mode the selection stays as it is and only the current cell moves, keeping its
    // column.
    selectionModel()->setCurrentIndex(model_.index(row, column),
                                      wholeRows_
                                          ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                          : QItemSelectionModel::NoUpdate);
    scrollTo(model_.index(row, column));
    syncing_ = false;
}

void THbDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Moves made by followTable, showRecord or editCurrent come with syncing_ set and are not
    // passed on.
    if (syncing_ || !current.isValid()) return;
    Table& table = model_.table();
    if (current.row() == table.currentRow()) return;
    try {
        // moveTo may throw when leaving the record breaks a rule; then the error is reported and
        // the view goes back to the table's current row.
        table.moveTo(current.row());
    } catch (const std::exception& e) {
        // A rule broken by the record being left: stay on it.
        model_.reportError(e.what());
        followTable(table.currentRow());
    }
}

void THbDBGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    // While rows go the table has already moved on: a row number no longer
    // names the record the selection meant. Those records are left out when
    // the list is read.
    if (model_.rowsChanging()) return;
    const Table& table = model_.table();
    for (const QItemSelectionRange& range : deselected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (row < table.recordCount() && !rowPicked(row)) std::erase(picked_, table.bookmarkAt(row));
    for (const QItemSelectionRange& range : selected)
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (row >= table.recordCount()) continue;
            const Bookmark b = table.bookmarkAt(row);
            // Appended only when new, so picked_ keeps the order in which rows were first picked.
            if (std::find(picked_.begin(), picked_.end(), b) == picked_.end()) picked_.push_back(b);
        }
}

// A row counts as picked while any of its cells is selected.
bool THbDBGrid::rowPicked(int row) const {
    // The empty parent index fits a flat table.
    return row >= 0 && row < model_.rowCount() && selectionModel()->rowIntersectsSelection(row, {});
}

std::vector<Bookmark> THbDBGrid::selectedBookmarks() const {
    std::vector<Bookmark> result;
    for (Bookmark b : picked_)
        if (rowPicked(model_.table().rowOf(b))) result.push_back(b);
    return result;
}

void THbDBGrid::showRecord(Bookmark record) {
    const int row = model_.table().rowOf(record);
    if (row < 0) return;
    const QModelIndex now = currentIndex();
    const QModelIndex cell = model_.index(row, now.isValid() ? now.column() : 0);
    syncing_ = true;
    // Selects this row alone in either mode; syncing_ is set, so the table is not moved from here.
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    syncing_ = false;
    scrollTo(cell);
    setFocus();
}

void THbDBGrid::editCurrent(const std::string& field) {
    const int row = model_.table().currentRow();
    const int column = model_.columnOf(field);
    if (row < 0 || column < 0) return;
    const QModelIndex cell = model_.index(row, column);
    syncing_ = true;
    // Under syncing_, so setting the cell does not call moveTo; the row is already the table's
    // current row.
    setCurrentIndex(cell);
    syncing_ = false;
    scrollTo(cell);
    setFocus();
    // edit() opens an editor only where the model's flags mark the cell editable.
    edit(cell);
}

void THbDBGrid::commitEdit() {
    // Does nothing unless an editor is open.
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool THbDBGrid::previewKey(QKeyEvent* event) {
    // False when no preview is set.
    return keyPreview_ && keyPreview_(event);
}

void THbDBGrid::keyPressEvent(QKeyEvent* event) {
    // A key the preview takes is never seen by the grid.
    if (previewKey(event)) return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Escape drops the record's changes: a new record goes away, unless
    // something was typed into it, which is never thrown away unasked.
    if (event->key() == Qt::Key_Escape && model_.table().state() != TableState::Browse) {
        // A new record with typed text stays, yet the Escape is still consumed; any Edit-mode
        // record is always cancelled, since newRecordTyped is true only in Insert.
        if (!model_.newRecordTyped()) model_.table().cancel();
        return;
    }
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Enter opens the current cell's editor instead of passing Enter to the view.
        if (currentIndex().isValid()) edit(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}

void THbDBGrid::restoreLayout(const QString& iniFile, const QString& section) {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    // "Kolumny": field=width in the order shown.
    const QStringList entries = ini.value("Kolumny").toStringList();
    int visual = 0;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split('=');
        // Entries that do not split into exactly two parts are skipped and take no position.
        if (parts.size() != 2) continue;
        const int column = model_.columnOf(parts[0].toStdString());
        bool ok = false;
        const int width = parts[1].toInt(&ok);
        if (column < 0) continue;
        // A width that is not a number or lies outside 5 to 1999 is ignored, but the column is
        // still placed.
        if (ok && width > 4 && width < 2000) setColumnWidth(column, width);
        const int from = horizontalHeader()->visualIndex(column);
        // Each known field moves to the next visual position in turn; fields not listed end up
        // after them.
        if (visual < model_.columnCount()) horizontalHeader()->moveSection(from, visual++);
    }
}

void THbDBGrid::saveLayout(const QString& iniFile, const QString& section) const {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    QStringList entries;
    for (int visual = 0; visual < model_.columnCount(); ++visual) {
        // Walks the visual order, so the list records the order shown, the form restoreLayout
        // reads.
        const int column = horizontalHeader()->logicalIndex(visual);
        entries << QString::fromStdString(model_.columnField(column)) + "=" +
                       QString::number(columnWidth(column));
    }
    ini.setValue("Kolumny", entries);
}

} // namespace zelny
