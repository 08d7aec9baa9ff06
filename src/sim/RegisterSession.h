// One session as the register sees it, on the level of packet payloads: the
// command, then for a send session the block headers and data packets it
// applies, for a read or closing session the blocks it answers with. Sent
// records take effect together when the PC ends the session after a complete
// block, so a broken or refused session leaves the tables as they were.
#pragma once

#include "sim/RegisterMemory.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelny::sim {

using LogFunction = std::function<void(const std::string&)>;

class RegisterSession {
public:
    enum class Kind { None, Send, Read, Closing };

    RegisterSession(RegisterMemory& memory, LogFunction log);

    // A packet payload the link has accepted. False: the register refuses
    // (the link answers EOT); the refusal's status waits for the closing session.
    bool take(std::string_view payload);

    // The PC has ended its packets with EOT. Applies a complete send session.
    // True when the register now answers with blocks (read and closing sessions);
    // their payloads are then in answer(), empty when the register refuses
    // before the first block.
    bool pcFinished();
    const std::vector<std::string>& answer() const { return answer_; }
    // The PC has acknowledged every answer block.
    void answered();

    Kind kind() const { return kind_; }
    // The session changed what the register holds (to be saved).
    bool modified() const { return modified_; }

private:
    bool refuse(std::uint16_t code, const std::string& why);
    bool takeCommand(std::string_view payload);
    bool takeHeader(std::string_view payload);
    bool takeData(std::string_view payload);
    bool startRead(std::string_view arguments);
    void buildReadAnswer();
    bool nameInUse(int table, int number, std::string_view record) const;

    RegisterMemory& memory_;
    LogFunction log_;
    Kind kind_ = Kind::None;
    bool modified_ = false;

    // send session
    std::map<int, RecordMap> work_; // tables touched by this session, changed copies
    const TableLayout* sendLayout_ = nullptr;
    std::array<std::uint8_t, kHeaderGroups> sendSizes_{};
    int sendRecordSize_ = 0;
    bool blockOpen_ = false;
    bool blockSeen_ = false;

    // read and closing sessions
    int readTable_ = 0;
    unsigned readMask_ = 0;
    bool readAll_ = true;
    unsigned zeroMask_ = 0;
    std::vector<std::pair<int, int>> readRanges_;
    std::vector<std::string> answer_;
};

} // namespace zelny::sim
