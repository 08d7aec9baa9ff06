// How the virtual register lays out the records of its three tables: the
// field groups A to P of each record with their items and byte sizes, in the
// register's own byte form.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zelny::sim {

struct ItemLayout {
    char type = 0; // type character of the record description (U, H, A, P, 2, 3, ...)
    int width = 0; // width of the item's text form
    int bytes = 0; // size of its byte form
};

struct GroupLayout {
    char letter = 0;
    int offset = 0; // where the group starts within the full record
    int size = 0;
    std::vector<ItemLayout> items;
};

inline constexpr int kGroupLetters = 16; // A to P travel in a block header

class TableLayout {
public:
    // table: 0x01 groups, 0x11 codes, 0x19 deposits. Nothing for any other number.
    static const TableLayout* find(int table);

    int table() const { return table_; }
    const std::vector<GroupLayout>& groups() const { return groups_; }
    // The group of a letter, or nullptr when the table has no such group.
    const GroupLayout* group(char letter) const;
    // Size of the full record (every group of the table).
    int recordSize() const { return recordSize_; }
    // A new record: blanks for text items, zeros for everything else.
    std::string emptyRecord() const;

    TableLayout(int table, const std::string& description);

private:
    int table_;
    std::vector<GroupLayout> groups_;
    int recordSize_ = 0;
};

// Byte size of an item of the given type and width.
int itemBytes(char type, int width);

// Index of a letter among A to P, or -1.
int groupIndex(char letter);

} // namespace zelny::sim
