/*
 * Presents a Table to Qt views, one row per record and one column per field named in columns_. The
 * model registers as the table's observer and turns its after-the-fact row notices into Qt's
 * begin/end signals and currentRowMoved. setData moves the table's cursor, puts the table into
 * edit mode and records which new record had text typed into it. Table errors go to the optional
 * error_ callback instead of reaching the view as exceptions.
 */
#include "gui/grid/TableModel.h"

#include "common/Errors.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

namespace zelny {

TableModel::TableModel(Table& table, std::vector<std::string> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)) {
    // Registered for the model's lifetime and removed by the destructor, so the table must outlive
    // the model.
    table_.addObserver(this);
}

TableModel::~TableModel() {
    table_.removeObserver(this);
}

int TableModel::columnOf(std::string_view field) const {
    const auto it = std::find(columns_.begin(), columns_.end(), field);
    // -1 when the field is not one of the columns.
    return it == columns_.end() ? -1 : static_cast<int>(it - columns_.begin());
}

QStringList TableModel::pickList(int column) const {
    const auto it = pickLists_.find(columnField(column));
    // A column with no list gets an empty one, which the delegate takes as a plain editor.
    return it == pickLists_.end() ? QStringList() : it->second;
}

void TableModel::reportError(const std::string& message) const {
    if (error_) error_(message);
}

int TableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: children of any valid index have no rows.
    return parent.isValid() ? 0 : table_.recordCount();
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= table_.recordCount()) return {};
    const std::string& field = columnField(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        try {
            // The editor takes the plain number; money signs and digit
            // grouping are for reading only.
            const FieldDef& def = table_.fieldDef(field);
            // Fields with getText hand their editor the same display text the view shows.
            const bool plain = role == Qt::EditRole && !def.getText;
            return QString::fromStdString(plain ? table_.textAt(row, field)
                                                : table_.displayTextAt(row, field));
        } catch (const std::exception& e) {
            // A field that throws shows the error message as its cell text instead of failing the
            // view.
            return QString::fromStdString(e.what());
        }
    case Qt::TextAlignmentRole: {
        const FieldKind kind = table_.fieldDef(field).kind;
        // String fields sit left, every other kind right.
        if (kind == FieldKind::String) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
        if (!rowColour_) return {};
        // rowColour_ decides per row; Deposit rows are cyan, Error rows red.
        switch (rowColour_(row)) {
        case RowColour::Normal:
            return {};
        case RowColour::Deposit:
            return QBrush(QColor(0, 255, 255));
        case RowColour::Error:
            return QBrush(QColor(255, 0, 0));
        }
        return {};
    default:
        return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return {};
    if (section < 0 || section >= columnCount()) return {};
    if (const auto it = titles_.find(columnField(section)); it != titles_.end()) return it->second;
    // Fields without a title of their own use the field's display label.
    return QString::fromStdString(table_.fieldDef(columnField(section)).displayLabel());
}

bool TableModel::isReadOnly(const std::string& field) const {
    return allReadOnly_ || std::find(readOnly_.begin(), readOnly_.end(), field) != readOnly_.end();
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!isReadOnly(columnField(index.column()))) f |= Qt::ItemIsEditable;
    return f;
}

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only edit-role writes to existing rows are taken.
    if (role != Qt::EditRole || !index.isValid() || index.row() >= table_.recordCount()) return false;
    const std::string field = columnField(index.column());
    if (isReadOnly(field)) return false;
    try {
        // The table's cursor is moved to the edited row first, and that move may throw like any
        // other.
        if (table_.currentRow() != index.row()) table_.moveTo(index.row());
        if (table_.state() == TableState::Browse) table_.edit();
        const std::string before = table_.text(field);
        table_.setText(field, value.toString().toStdString());
        // Set only when the text really changes in Insert mode, so a new record whose text was
        // left as it was can still be dropped by Escape.
        if (table_.state() == TableState::Insert && table_.text(field) != before)
            typedNewRecord_ = table_.bookmark();
        return true;
    } catch (const std::exception& e) {
        reportError(e.what());
        return false;
    }
}

bool TableModel::newRecordTyped() const {
    // True only in Insert mode and on the very record that was typed into.
    return table_.state() == TableState::Insert && typedNewRecord_ == table_.bookmark();
}

void TableModel::sortByColumn(int column) {
    if (column < 0 || column >= columnCount()) return;
    try {
        // Always ascending.
        table_.sort(columnField(column), true);
    } catch (const std::exception& e) {
        reportError(e.what());
    }
}

// The table tells after the fact; the view only needs the bracket.
void TableModel::rowInserted(int row) {
    beginInsertRows({}, row, row);
    endInsertRows();
}

void TableModel::rowRemoved(int row) {
    // rowsChanging_ stays true across both signals, so selectionChanged does not read row numbers
    // that no longer name the records they did.
    rowsChanging_ = true;
    beginRemoveRows({}, row, row);
    endRemoveRows();
    rowsChanging_ = false;
}

void TableModel::rowChanged(int row) {
    // One signal covers every column of the row.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TableModel::currentRowChanged(int row) {
    emit currentRowMoved(row);
}

void TableModel::tableReset() {
    rowsChanging_ = true;
    beginResetModel();
    endResetModel();
    rowsChanging_ = false;
    // After the reset the view is told the current row, so it can move to and select it again.
    emit currentRowMoved(table_.currentRow());
}

} // namespace zelny
