// A Hayes-compatible modem between the PC and the virtual register, free of
// any device: bytes from the PC go in with the time they arrived, what the
// modem answers comes out, and once a call is connected the PC's bytes pass to
// the register (and the register's back) until "+++" between two guard times
// returns the modem to command mode. Numeric (V0) or word (V1) result codes,
// echo (E), quiet (Q), S registers, dialling with a chosen result, ATO, ATH, ATZ.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelny::sim {

class HayesModem {
public:
    // Result codes.
    static constexpr int Ok = 0;
    static constexpr int Connect = 1;
    static constexpr int NoCarrier = 3;
    static constexpr int Error = 4;

    struct Settings {
        // What a dial ends with: 1 (or 5, 9 and above) connects; 2, 3, 4, 6,
        // 7, 8 and 0 leave the modem in command mode without a call.
        int dialResult = Connect;
        // From the dial command to its result.
        std::int64_t dialMs = 1500;
        // The far side ends a connected call this long after it connected
        // (NO CARRIER to the PC); 0: never.
        std::int64_t hangUpAfterMs = 0;
    };
    struct Output {
        std::string toPc;
        std::string toRegister;
    };

    HayesModem();
    explicit HayesModem(Settings settings);

    // Bytes from the PC at time now (ms).
    Output receive(std::string_view bytes, std::int64_t now);
    // Time passing: a dial's result when it is due, the OK of an escape once
    // the guard time after "+++" has stayed silent.
    std::string tick(std::int64_t now);
    // Bytes from the register: the PC gets them only while online.
    std::string fromRegister(std::string_view bytes) const {
        return online() ? std::string(bytes) : std::string();
    }

    // Data passes between the PC and the register.
    bool online() const { return state_ == State::Online; }
    // A call is connected (online, or in command mode after an escape).
    bool callUp() const { return callUp_; }
    // True once after a connected call has ended.
    bool takeCallEnded();

    // Whether a dial result connects the call.
    static bool Connects(int result);
    // The text of a result code as the modem sends it (V0: digits + CR;
    // V1: CR LF word CR LF).
    std::string resultText(int result) const;

private:
    enum class State { Command, Dialling, Online };

    std::string commandByte(char c, std::int64_t now);
    std::string execute(std::string_view command, std::int64_t now);
    std::string finishDial();
    void reset();
    void hangUp();
    std::int64_t guardMs() const { return static_cast<std::int64_t>(registers_[12]) * 20; }

    Settings settings_;
    State state_ = State::Command;
    bool callUp_ = false;
    bool callEnded_ = false;

    bool echo_ = true;
    bool verbose_ = true;
    bool quiet_ = false;
    std::array<std::uint8_t, 256> registers_{};
    std::string line_; // the command line being typed

    std::int64_t dialDueAt_ = 0;
    std::int64_t connectedAt_ = 0;
    std::int64_t lastPcByteAt_ = 0; // online: when the PC last sent something
    int escapeCount_ = 0;           // escape characters seen in a row, each within the guard time
    std::int64_t escapeAt_ = 0;     // when the last of them came
};

} // namespace zelny::sim
