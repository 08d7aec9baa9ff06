// Moving one register table between an exchange file and the register: the
// send session (/XD: file lines -> command, block headers, data packets) and
// the read session (/XU: command with the field request -> header and data
// blocks -> file lines).
#pragma once

#include "engine/Blocks.h"
#include "engine/ProtocolObject.h"

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>

namespace zelny {

// What both sessions take from the switches: /T, /F, /A matched against the
// table's description, /M and /C.
struct TransferSwitches {
    std::uint8_t table = 0;
    std::string fileName;
    FieldList fields;
    std::uint8_t subAddress = 0;
    std::optional<std::uint32_t> blockCount; // /C when given
};

// Reads and checks them; records the failure and returns nullopt.
std::optional<TransferSwitches> ReadTransferSwitches(const SwitchSet& switches, ErrorRecord& errors);

// The largest block count the block-number width can carry.
std::uint32_t MaxBlockCount(int blockWidth);

// A progress line longer than 72 characters: its first 67 and " ...".
std::string ShortenedLine(std::string_view line);

class SendSession : public ProtocolObject {
public:
    using ProtocolObject::ProtocolObject;

    bool Setup(std::uint32_t registerNumber, const SwitchSet& switches) override;
    std::string NextPacket(bool& last) override;
    bool TakeBlock(std::string_view) override { return false; }
    void Destroy() override { closeInput(); }

private:
    enum class State { Opening = 14, Header = 15, Data = 16, Done = 12, Broken = 13 };

    std::string header();
    std::string dataPacket(bool& last);
    // Moves to the next line that holds a character above the blank.
    void advance();
    void closeInput();
    std::string fail(std::uint16_t code);

    TransferSwitches sw_;
    std::uint16_t n_ = 5;
    std::uint32_t count_ = 1;
    std::ifstream input_;
    bool inputOpen_ = false;
    std::size_t totalLines_ = 0;
    std::size_t linesRead_ = 0;
    std::optional<std::string> current_; // in the register's character set
    std::uint32_t block_ = 1;
    State state_ = State::Opening;
};

class ReadSession : public ProtocolObject {
public:
    using ProtocolObject::ProtocolObject;

    bool Setup(std::uint32_t registerNumber, const SwitchSet& switches) override;
    std::string NextPacket(bool& last) override;
    bool TakeBlock(std::string_view block) override;
    void Destroy() override { closeOutput(); }

    // The command payload prepared by Setup.
    const std::string& Command() const { return command_; }

private:
    enum class State { Opening = 14, HeaderTaken = 17, Data = 18, BlockEnded = 19 };

    bool takeHeader(std::string_view payload);
    bool takeData(std::string_view payload);
    void closeOutput();
    bool refuse(std::uint16_t code);

    TransferSwitches sw_;
    std::string command_;
    bool commandGiven_ = false;
    std::ofstream file_;
    bool fileOpen_ = false;
    std::size_t linesWritten_ = 0;
    std::uint32_t block_ = 1;
    State state_ = State::Opening;
};

} // namespace zelny
