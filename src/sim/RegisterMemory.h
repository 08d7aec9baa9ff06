// What the virtual register holds: its model, the records of its tables in
// their byte form, and the status it will report at the next closing session.
#pragma once

#include "sim/RegisterModel.h"
#include "sim/TableLayout.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zelny::sim {

// Register statuses reported in the closing session.
namespace status {
inline constexpr std::uint16_t kOk = 0x0000;
inline constexpr std::uint16_t kCommandError = 0x0101;
inline constexpr std::uint16_t kHeaderSizeError = 0x0104; // "FDS size error"
inline constexpr std::uint16_t kPacketSizeError = 0x0105;
inline constexpr std::uint16_t kUnknownText = 0x0106;
inline constexpr std::uint16_t kUndefinedTable = 0x0110;
inline constexpr std::uint16_t kNameInUse = 0x0112;
inline constexpr std::uint16_t kProtocolError = 0x0300;
inline constexpr std::uint16_t kAreaOver = 0x0407;
inline constexpr std::uint16_t kBadRange = 0x0613;
} // namespace status

// Records of one table by number; each record is the full byte form of the
// table's layout.
using RecordMap = std::map<int, std::string>;

class RegisterMemory {
public:
    explicit RegisterMemory(RegisterModel model) : model_(std::move(model)) {}

    const RegisterModel& model() const { return model_; }
    // The table's layout when this model keeps the table, else nullptr.
    const TableLayout* layout(int table) const;
    // Highest record number of a table this model accepts.
    int maxNumber(int table) const;

    RecordMap& records(int table) { return tables_[table]; }
    const RecordMap& records(int table) const;

    std::uint16_t pendingStatus() const { return status_; }
    void setPendingStatus(std::uint16_t status) { status_ = status; }

private:
    RegisterModel model_;
    std::map<int, RecordMap> tables_;
    std::uint16_t status_ = status::kOk;
};

} // namespace zelny::sim
