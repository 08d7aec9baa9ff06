// The engine's result codes, their messages and the one error record of a run.
// Nothing in the engine raises: a failure is recorded here and the run goes on
// to its orderly end.
#pragma once

#include "engine/EngineOutput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelny {

// Codes recorded by the engine (the full table lives in EngineErrors.cpp).
namespace engine_error {
inline constexpr std::uint16_t kNone = 0x0000;
inline constexpr std::uint16_t kPortOpen = 0x1000;
inline constexpr std::uint16_t kNoLink = 0x1001;
inline constexpr std::uint16_t kNoAnswer = 0x1002;
inline constexpr std::uint16_t kFileOpen = 0x1100;
inline constexpr std::uint16_t kFileWrite = 0x1102;
inline constexpr std::uint16_t kFileEmpty = 0x1105;
inline constexpr std::uint16_t kBadInputData = 0x1110;
inline constexpr std::uint16_t kBlockNumber = 0x1151;
inline constexpr std::uint16_t kBlockCount = 0x1152;
inline constexpr std::uint16_t kBadDataType = 0x1160;
inline constexpr std::uint16_t kMissingP = 0x1200;
inline constexpr std::uint16_t kMissingX = 0x1201;
inline constexpr std::uint16_t kMissingT = 0x1202;
inline constexpr std::uint16_t kMissingF = 0x1203;
inline constexpr std::uint16_t kMissingA = 0x1204;
inline constexpr std::uint16_t kMissingJ = 0x1205;
inline constexpr std::uint16_t kMissingN = 0x1215;
inline constexpr std::uint16_t kMissingG = 0x1216;
inline constexpr std::uint16_t kBadPort = 0x1300;
inline constexpr std::uint16_t kBadX = 0x1301;
inline constexpr std::uint16_t kBadF = 0x1303;
inline constexpr std::uint16_t kBadA = 0x1304;
inline constexpr std::uint16_t kBadM = 0x1306;
inline constexpr std::uint16_t kBadB = 0x1310;
inline constexpr std::uint16_t kBadZ = 0x1311;
inline constexpr std::uint16_t kBadE = 0x1312;
inline constexpr std::uint16_t kBadR = 0x1314;
inline constexpr std::uint16_t kBadN = 0x1315;
inline constexpr std::uint16_t kBadI = 0x1317;
inline constexpr std::uint16_t kBadPortAddress = 0x1318;
inline constexpr std::uint16_t kBadPhone = 0x1319;
inline constexpr std::uint16_t kBadV = 0x1320;
inline constexpr std::uint16_t kBadRegisterNumber = 0x13A2;
inline constexpr std::uint16_t kHeaderSizes = 0x1500;
inline constexpr std::uint16_t kHeaderReceive = 0x1501;
inline constexpr std::uint16_t kRegisterError = 0x2000;
inline constexpr std::uint16_t kTransmission = 0x2300;
inline constexpr std::uint16_t kNoMemory = 0x9000;
inline constexpr std::uint16_t kPutPacket = 0x9910;
inline constexpr std::uint16_t kInternal = 0x9999;
inline constexpr std::uint16_t kUserStop = 0xFFF1;
} // namespace engine_error

// The message of a code in the engine's own code page 852 ("Nieznany błąd"
// for a code without an entry).
std::string EngineErrorText(std::uint16_t code);

// The message of a code converted for the display code page.
std::string ErrorText(std::uint16_t code, const CodePages& pages);

// How many codes have a message of their own.
std::size_t ErrorTextCount();

struct EngineResult {
    bool failed = false;
    std::uint16_t code = 0;
    std::string message; // display code page
};

class ErrorRecord {
public:
    explicit ErrorRecord(EngineOutput& output) : output_(output) {}

    void ClearError();
    // Replaces whatever was recorded; a nonzero code is announced as
    // "-= XXXX text =-" unless the output is quiet.
    void SetError(std::uint16_t code, bool closingAllowed);
    bool HasError() const { return code_ != 0; }
    bool ClosingAllowed() const { return closingAllowed_; }
    std::uint16_t Code() const { return code_; }
    EngineResult GetResult(std::size_t maxLength) const;

private:
    EngineOutput& output_;
    std::uint16_t code_ = 0;
    bool closingAllowed_ = true;
};

} // namespace zelny
