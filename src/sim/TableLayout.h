// How the virtual register lays out the records of its three tables: every
// field group of the table's record description, in letter order, with the
// offset of each group within the full record the register keeps.
#pragma once

#include "engine/RecordLayout.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelny::sim {

struct GroupLayout {
    char letter = 0;
    int offset = 0; // where the group starts within the full record
    int size = 0;
    std::vector<FieldItem> items;
};

class TableLayout {
public:
    // table: 0x01 groups, 0x11 codes, 0x19 deposits. Nothing for any other number.
    static const TableLayout* find(int table);

    int table() const { return table_; }
    // The field list of every group of the table.
    const FieldList& fields() const { return fields_; }
    const std::vector<GroupLayout>& groups() const { return groups_; }
    // The group of a letter, or nullptr when the table has no such group.
    const GroupLayout* group(char letter) const;
    int recordSize() const { return fields_.recordSize; }
    // A new record: blanks for text items, zeros for everything else.
    std::string emptyRecord() const;
    // True when every item of the group's bytes holds a value of its type.
    static bool decodes(const GroupLayout& group, std::string_view bytes);
    // The number an unsigned decimal item holds (a record key, a code's
    // group); nothing when the bytes are no such number.
    static std::optional<int> number(const FieldItem& item, std::string_view bytes);
    // The key (group A) of a number.
    std::string keyBytes(int number) const;

private:
    explicit TableLayout(int table);

    int table_;
    FieldList fields_;
    std::vector<GroupLayout> groups_;
};

} // namespace zelny::sim
