#pragma once
// A Qt item model over one table: the chosen fields as columns, the table's
// display texts, in-place editing through the fields' text conversions, and
// a background per row from the window's record check.
// The core's headers are plain C++ that moc need not read.
#ifndef Q_MOC_RUN
#include "data/TDM.h"
#include "data/Table.h"
#endif

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelny {

class TableModel : public QAbstractTableModel, private TableObserver {
    Q_OBJECT
public:
    // columns: field names in their first order.
    TableModel(Table& table, std::vector<std::string> columns, QObject* parent = nullptr);
    ~TableModel() override;

    Table& table() { return table_; }
    const std::string& columnField(int column) const { return columns_[static_cast<std::size_t>(column)]; }
    int columnOf(std::string_view field) const; // -1 when not shown

    void setReadOnly(const std::string& field) { readOnly_.push_back(field); }
    void setAllReadOnly(bool on) { allReadOnly_ = on; }
    void setPickList(const std::string& field, QStringList items) { pickLists_[field] = std::move(items); }
    QStringList pickList(int column) const;
    // A column title other than the field's label.
    void setHeaderTitle(const std::string& field, QString title) { titles_[field] = std::move(title); }
    // The colour of a row, computed without raising.
    void setRowColour(std::function<RowColour(int row)> colour) { rowColour_ = std::move(colour); }
    // A refused value or a rule broken on posting.
    void setErrorHandler(std::function<void(const std::string&)> handler) { error_ = std::move(handler); }
    void reportError(const std::string& message) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Puts the table's record into editing and assigns the text through the
    // field's conversion; a refusal is reported and the value stays.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The table's new record holds a value the person typed.
    bool newRecordTyped() const;

    // Rows are being removed or the table reset: row numbers told meanwhile
    // may name records the table no longer holds there.
    bool rowsChanging() const { return rowsChanging_; }

    // Sorts the table on the column's field, ignoring letter case.
    void sortByColumn(int column);

signals:
    // The table's cursor moved (by the program, not by the view).
    void currentRowMoved(int row);

private:
    void rowInserted(int row) override;
    void rowRemoved(int row) override;
    void rowChanged(int row) override;
    void currentRowChanged(int row) override;
    void tableReset() override;
    bool isReadOnly(const std::string& field) const;

    Table& table_;
    std::vector<std::string> columns_;
    std::vector<std::string> readOnly_;
    bool allReadOnly_ = false;
    std::map<std::string, QStringList> pickLists_;
    std::map<std::string, QString> titles_;
    std::function<RowColour(int)> rowColour_;
    std::function<void(const std::string&)> error_;
    bool rowsChanging_ = false;
    Bookmark typedNewRecord_ = 0;
};

} // namespace zelny
