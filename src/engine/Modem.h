#pragma once
// An external Hayes modem on the engine's own port: one AT command and its
// reply line, the return to command mode, dialling a register's modem before
// a transmission and hanging up after it. The modem is set to numeric result
// codes without echo, which the reply parsing relies on.
#include "engine/EngineErrors.h"
#include "engine/EngineOutput.h"
#include "serial/PortInterface.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelny {

namespace engine_error {
inline constexpr std::uint16_t kModemSilent = 0x3000;
inline constexpr std::uint16_t kModemInit = 0x3001;
} // namespace engine_error

class Modem {
public:
    static constexpr std::string_view DefaultInitCommand = "ATE0 V0 &D0 \\N5 &K3";
    // The longest reply kept.
    static constexpr std::size_t MaxReplyLength = 10;
    // Waits of ModemCommand in tenths of a second minus one.
    static constexpr int WaitInit = 3;              // 400 ms
    static constexpr int WaitProbe = 1;             // 200 ms
    static constexpr int WaitHangUp = 0;            // 100 ms
    static constexpr int WaitForever = -1;          // until a reply or a stop request
    static constexpr std::uint8_t GuardTenths = 10; // 1.1 s of silence around "+++"
    static constexpr int DialBaudRate = 9600;

    // stopRequested is the engine's stop flag, polled while waiting for a reply.
    Modem(PortInterface& port, ErrorRecord& errors, EngineOutput& output,
          const std::atomic<bool>& stopRequested)
        : port_(port), errors_(errors), output_(output), stopRequested_(stopRequested) {}

    // The /K value: "_" stands for a blank.
    static std::string InitCommandFromSwitch(std::string_view value);
    void SetInitCommand(std::string command) { initCommand_ = std::move(command); }
    const std::string& InitCommand() const { return initCommand_; }

    // Sends command + CR and reads one reply line. wait 0..254 allows
    // (wait + 1) tenths of a second and records 12288 when nothing comes;
    // -1 waits until a line comes or the user stops (65521).
    bool ModemCommand(std::string_view command, int wait);
    // Brings an online modem back to command mode: a short "AT" probe, then
    // "+++" between two guard times.
    bool ModemCommandMode();
    // Command mode, then "ATH"; its answer is not judged.
    void ModemHangUpSequence();
    // Opens the port at 9600, initialises the modem and dials `phone` (the /D
    // value: "T" or "P" then the number). True when the call is up; the port is
    // closed in every case.
    bool ModemDial(int portNumber, std::string_view phone);
    // Opens the port, hangs up, drops DTR and RTS, closes.
    bool ModemHangUp(int portNumber);

    // The last reply line without its trailing carriage returns (at most 10
    // bytes) and the number read from it; -1 while the current command has
    // no reply.
    const std::string& ModemReply() const { return reply_; }
    std::int64_t ModemReplyCode() const { return replyCode_; }

    // The number in a reply: trailing non-digits dropped, every other
    // non-digit read as 0.
    static std::int64_t ReplyCodeOf(std::string_view reply);
    // The error a dial reply stands for, 0 when the call counts as connected.
    static std::uint16_t DialError(std::int64_t replyCode);

private:
    bool command(std::string_view command, int wait, bool silenceIsError);
    void waitGuardTime();

    PortInterface& port_;
    ErrorRecord& errors_;
    EngineOutput& output_;
    const std::atomic<bool>& stopRequested_;
    std::string initCommand_{DefaultInitCommand};
    std::string reply_;
    std::int64_t replyCode_ = -1;
};

} // namespace zelny
