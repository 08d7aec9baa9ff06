#include "gui/grid/THbDBGrid.h"

#include "gui/grid/TableModel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSettings>
#include <QStyledItemDelegate>
#include <algorithm>

namespace zelny {

namespace {

// Cell editors: a combo box where the column has a pick list, else a line
// edit. Enter commits the cell and then reaches the window (so Enter in an
// open cell still adds a record).
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(THbDBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const QStringList items = grid_.tableModel().pickList(index.column());
        if (items.isEmpty()) return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(items);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        // Ctrl+Del is the window's (delete the record), not the cell's.
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
                event->ignore();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && !(key->modifiers() & Qt::ControlModifier)) {
                auto* editor = qobject_cast<QWidget*>(object);
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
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
        const int chars = std::max(model_.table().fieldDef(model_.columnField(c)).displayWidth, 4);
        const int title =
            header.horizontalAdvance(model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        setColumnWidth(c, std::max(fontMetrics().averageCharWidth() * chars, title) + 16);
    }
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (sortOnTitle_) model_.sortByColumn(column);
    });
    connect(&model_, &TableModel::currentRowMoved, this, &THbDBGrid::followTable);
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { picked_.clear(); });
    followTable(model_.table().currentRow());
}

int THbDBGrid::preferredWidth() const {
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < model_.columnCount(); ++c)
        width += columnWidth(c);
    return width;
}

void THbDBGrid::setAlwaysEditing(bool on) {
    setEditTriggers(on ? editTriggers() | QAbstractItemView::CurrentChanged
                       : editTriggers() & ~QAbstractItemView::CurrentChanged);
}

void THbDBGrid::followTable(int row) {
    if (row < 0 || row >= model_.rowCount()) return;
    const QModelIndex now = currentIndex();
    if (now.isValid() && now.row() == row) return;
    syncing_ = true;
    const int column = now.isValid() ? now.column() : 0;
    selectionModel()->setCurrentIndex(model_.index(row, column), QItemSelectionModel::NoUpdate);
    scrollTo(model_.index(row, column));
    syncing_ = false;
}

void THbDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid()) return;
    Table& table = model_.table();
    if (current.row() == table.currentRow()) return;
    try {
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
            if (std::find(picked_.begin(), picked_.end(), b) == picked_.end()) picked_.push_back(b);
        }
}

// A row counts as picked while any of its cells is selected.
bool THbDBGrid::rowPicked(int row) const {
    return row >= 0 && row < model_.rowCount() && selectionModel()->rowIntersectsSelection(row, {});
}

std::vector<Bookmark> THbDBGrid::selectedBookmarks() const {
    std::vector<Bookmark> result;
    for (Bookmark b : picked_)
        if (rowPicked(model_.table().rowOf(b))) result.push_back(b);
    return result;
}

void THbDBGrid::editCurrent(const std::string& field) {
    const int row = model_.table().currentRow();
    const int column = model_.columnOf(field);
    if (row < 0 || column < 0) return;
    const QModelIndex cell = model_.index(row, column);
    syncing_ = true;
    setCurrentIndex(cell);
    syncing_ = false;
    scrollTo(cell);
    setFocus();
    edit(cell);
}

void THbDBGrid::commitEdit() {
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool THbDBGrid::previewKey(QKeyEvent* event) {
    return keyPreview_ && keyPreview_(event);
}

void THbDBGrid::keyPressEvent(QKeyEvent* event) {
    if (previewKey(event)) return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Escape drops the record's changes (a new record goes away).
    if (event->key() == Qt::Key_Escape && model_.table().state() != TableState::Browse) {
        model_.table().cancel();
        return;
    }
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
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
        if (parts.size() != 2) continue;
        const int column = model_.columnOf(parts[0].toStdString());
        bool ok = false;
        const int width = parts[1].toInt(&ok);
        if (column < 0) continue;
        if (ok && width > 4 && width < 2000) setColumnWidth(column, width);
        const int from = horizontalHeader()->visualIndex(column);
        if (visual < model_.columnCount()) horizontalHeader()->moveSection(from, visual++);
    }
}

void THbDBGrid::saveLayout(const QString& iniFile, const QString& section) const {
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(section);
    QStringList entries;
    for (int visual = 0; visual < model_.columnCount(); ++visual) {
        const int column = horizontalHeader()->logicalIndex(visual);
        entries << QString::fromStdString(model_.columnField(column)) + "=" +
                       QString::number(columnWidth(column));
    }
    ini.setValue("Kolumny", entries);
}

} // namespace zelny
