#pragma once
// An in-memory table: a record list with a current-record cursor, edit
// states, bookmarks, sorting and observers for a grid that shows it.
#include "data/Field.h"
#include "common/Format.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelny {

// Identifies one record for as long as it exists, across inserts, deletes
// and sorts. 0 never names a record.
using Bookmark = std::uint64_t;

// What a view of the table (the grid) is told. Rows are positions in the
// current order. While updates are suspended nothing is told; when they are
// resumed, a single tableReset() stands for everything that happened if rows
// came or went or changed places; a walk that only moved the cursor or
// changed values is told as that, so a view keeps its selection.
class TableObserver {
public:
    virtual ~TableObserver() = default;
    virtual void rowInserted(int /*row*/) {}
    virtual void rowRemoved(int /*row*/) {}
    virtual void rowChanged(int /*row*/) {}
    virtual void currentRowChanged(int /*row*/) {}
    virtual void tableReset() {}
};

enum class TableState { Browse, Edit, Insert };

// A field given by its position or its name.
class FieldRef {
public:
    FieldRef(std::size_t index) : index_(index) {}
    FieldRef(int index) : index_(static_cast<std::size_t>(index)) {}
    FieldRef(const char* name) : name_(name) {}
    FieldRef(std::string_view name) : name_(name) {}
    FieldRef(const std::string& name) : name_(name) {}

private:
    friend class Table;
    std::size_t index_ = 0;
    std::string_view name_;
};

class Table {
public:
    Table(std::string name, std::vector<FieldDef> fields, std::size_t sizeHint = 0);
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<FieldDef>& fields() const { return fields_; }
    std::size_t fieldCount() const { return fields_.size(); }
    // -1 when the table has no such field.
    int fieldIndex(std::string_view name) const;
    // The field's position; a name the table lacks is a programming error.
    std::size_t field(FieldRef f) const;
    const FieldDef& fieldDef(FieldRef f) const { return fields_[field(f)]; }
    FieldDef& fieldDef(FieldRef f) { return fields_[field(f)]; }

    void setAfterInsert(std::function<void(Table&)> handler) { afterInsert_ = std::move(handler); }
    void setAfterPost(std::function<void(Table&)> handler) { afterPost_ = std::move(handler); }
    // Decimal separator and money format for messages and displayed values.
    void setNumberFormat(const NumberFormat& numbers) { numbers_ = numbers; }
    const NumberFormat& numberFormat() const { return numbers_; }

    // --- records and cursor ---
    int recordCount() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    int currentRow() const { return cursor_; } // -1 when empty
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    // Moving the cursor posts a pending edit first, as a grid expects.
    void first();
    void last();
    void next();  // on the last record: stays, eof() becomes true
    void prior(); // on the first record: stays, bof() becomes true
    bool moveTo(int row);

    Bookmark bookmark() const; // of the current record; 0 when empty
    Bookmark bookmarkAt(int row) const;
    bool bookmarkValid(Bookmark b) const { return rowOf(b) >= 0; }
    int rowOf(Bookmark b) const; // -1 when the record is gone
    bool gotoBookmark(Bookmark b);

    // --- editing ---
    TableState state() const { return state_; }
    void edit();
    void insert(); // a new record before the current one
    void append(); // a new record at the end
    // Refuses a required field left empty ("Pole ... musi posiadać wartość").
    void post();
    void cancel();
    void remove(); // deletes the current record; the cursor goes to the next
    // Deletes the given rows at once (any order). The cursor goes to the
    // record that followed the current one if that was deleted.
    void removeRows(std::vector<int> rows);
    void clear(); // empties the table; posts nothing

    // --- values of the current record, or of any row ---
    const Value& value(FieldRef f) const;
    const Value& valueAt(int row, FieldRef f) const;
    bool isNull(FieldRef f) const { return zelny::isNull(value(f)); }
    // Typed reads; a null reads as 0 or as an empty text.
    std::int64_t asInteger(FieldRef f) const;
    double asFloat(FieldRef f) const;
    Currency asCurrency(FieldRef f) const;
    std::string asString(FieldRef f) const { return text(f); }
    std::int64_t integerAt(int row, FieldRef f) const;
    std::string stringAt(int row, FieldRef f) const { return textAt(row, f); }

    // The value as plain text: numbers in their shortest form with the
    // table's decimal separator, a null as an empty text.
    std::string text(FieldRef f) const { return textAt(cursor_, f); }
    std::string textAt(int row, FieldRef f) const;
    // The text a grid shows: the field's get-text conversion if it has one,
    // otherwise money for currency and the display format for floats.
    std::string displayText(FieldRef f) const { return displayTextAt(cursor_, f); }
    std::string displayTextAt(int row, FieldRef f) const;

    // --- assignment, only while editing or inserting ---
    // Each refuses with EDataError what the field cannot hold and leaves the
    // old value in place; each calls the field's onChange after storing.
    void setNull(FieldRef f);
    void setInteger(FieldRef f, std::int64_t v);
    void setFloat(FieldRef f, double v);
    void setCurrency(FieldRef f, Currency v);
    void setString(FieldRef f, std::string v);
    void setValue(FieldRef f, Value v);
    // Through the field's set-text conversion, else the kind's own: an empty
    // text clears the field, numbers accept "," or "." as decimal separator.
    void setText(FieldRef f, std::string_view text);
    // The kind's own conversion, bypassing a field's set-text handler (for
    // such handlers themselves).
    void setTextPlain(FieldRef f, std::string_view text);

    // --- display updates ---
    // Nested: updates resume when every suspension has been lifted. A
    // suspension in which only the cursor moved tells the views at most where
    // it ended, so a walk that puts the cursor back leaves them untouched.
    void disableControls() {
        if (suspended_++ == 0) cursorAtSuspension_ = cursor_;
    }
    void enableControls();
    bool controlsDisabled() const { return suspended_ > 0; }

    // Sorts on fields named in a ";"-separated list, ascending, stable. The
    // cursor stays on its record.
    void sort(std::string_view fieldList, bool caseInsensitive);

    void addObserver(TableObserver* observer);
    void removeObserver(TableObserver* observer);

private:
    struct Record {
        Bookmark id;
        std::vector<Value> values;
    };

    void requireEditing() const;
    void requireRow(int row) const;
    void checkBrowse(); // posts a pending edit before the cursor moves
    void newRecord(int at);
    void eraseCurrent();
    void assign(std::size_t f, Value v);
    void checkRange(const FieldDef& def, double v) const;
    void setCursor(int row);
    void indexChanged() { indexValid_ = false; }
    void notifyInserted(int row);
    void notifyRemoved(int row);
    void notifyChanged(int row);
    void notifyCurrent();
    void notifyReset();

    std::string name_;
    std::vector<FieldDef> fields_;
    std::vector<Record> rows_;
    int cursor_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    TableState state_ = TableState::Browse;
    std::vector<Value> backup_; // the record before edit(), for cancel()
    Bookmark nextId_ = 1;
    mutable std::unordered_map<Bookmark, int> index_;
    mutable bool indexValid_ = true;
    int suspended_ = 0;
    // What happened while updates were suspended: rows added, removed or
    // reordered (a reset); values changed in rows first..last; the cursor moved.
    bool pendingReset_ = false;
    int cursorAtSuspension_ = -1;
    int pendingFirst_ = -1, pendingLast_ = -1;
    bool pendingCurrent_ = false;
    std::vector<TableObserver*> observers_;
    std::function<void(Table&)> afterInsert_;
    std::function<void(Table&)> afterPost_;
    NumberFormat numbers_;
};

// Suspends a table's display updates for the life of the object.
class ControlsDisabled {
public:
    explicit ControlsDisabled(Table& table) : table_(table) { table_.disableControls(); }
    ~ControlsDisabled() { table_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    Table& table_;
};

// Puts the cursor back when a walk, load or copy ends, also after an error: a
// pending edit is cancelled, then the cursor goes to the record that was
// current at construction, or to the first record when the table was empty
// then or that record is gone.
class CursorKeeper {
public:
    explicit CursorKeeper(Table& table)
        : table_(table), remembered_(table.bookmark()), wasEmpty_(table.isEmpty()) {}
    ~CursorKeeper() {
        if (table_.state() != TableState::Browse) table_.cancel();
        if (wasEmpty_ || !table_.gotoBookmark(remembered_)) table_.first();
    }
    CursorKeeper(const CursorKeeper&) = delete;
    CursorKeeper& operator=(const CursorKeeper&) = delete;

private:
    Table& table_;
    Bookmark remembered_;
    bool wasEmpty_;
};

// Appends a record for the life of the object: post() keeps it, leaving the
// scope without a successful post (a throw while filling or posting it)
// cancels it, so no half-filled record stays behind.
class PendingAppend {
public:
    explicit PendingAppend(Table& table) : table_(table) { table_.append(); }
    ~PendingAppend() {
        if (!posted_) table_.cancel();
    }
    void post() {
        table_.post();
        posted_ = true;
    }
    PendingAppend(const PendingAppend&) = delete;
    PendingAppend& operator=(const PendingAppend&) = delete;

private:
    Table& table_;
    bool posted_ = false;
};

} // namespace zelny
