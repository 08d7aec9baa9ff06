#pragma once
// The Telnet side of a serial device server with COM port control (RFC 2217),
// on byte strings only: escaping the data both ways, option negotiation, the
// commands that set the far port's line and control lines, and the server's
// answers and modem-state notices.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelny::telnet {

inline constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                              kSe = 240;
inline constexpr std::uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3, kComPort = 44;

// COM-PORT-OPTION commands from the client; the server answers with 100 more.
inline constexpr std::uint8_t kSetBaudRate = 1, kSetDataSize = 2, kSetParity = 3, kSetStopSize = 4,
                              kSetControl = 5, kNotifyModemState = 7, kSetModemStateMask = 11;
inline constexpr std::uint8_t kServerOffset = 100;
inline constexpr std::uint8_t kParityOdd = 2, kParityEven = 3, kParityNone = 1;
inline constexpr std::uint8_t kStopOne = 1, kStopTwo = 2;
inline constexpr std::uint8_t kControlNoFlow = 1, kControlRequestDtr = 7, kControlDtrOn = 8,
                              kControlDtrOff = 9, kControlRtsOn = 11, kControlRtsOff = 12;
// Modem-state bits.
inline constexpr std::uint8_t kModemCd = 0x80, kModemRing = 0x40, kModemDsr = 0x20, kModemCts = 0x10;

// Data for the wire: every 255 doubled; a CR gets a NUL after it while the
// connection is not binary in that direction.
std::string escapeData(std::string_view data, bool binary = true);

// IAC SB COM-PORT-OPTION command value IAC SE, the value escaped.
std::string comPortCommand(std::uint8_t command, std::string_view value);
std::string setBaudRate(std::uint32_t baud);
std::string setControl(std::uint8_t value);

// The options this side asks for on connecting: COM port control, binary both
// ways, no go-ahead both ways.
std::string openingNegotiation();

// Reads what the server sends: data goes out, negotiation is answered, and the
// server's COM port answers and notices are kept.
class Decoder {
public:
    Decoder();

    // Appends the data bytes of `in` to `data` and what must be sent back to
    // `replies`. Sequences split between calls are carried over.
    void feed(std::string_view in, std::string& data, std::string& replies);

    // Whether the server took COM port control (DO) or refused it (DONT);
    // empty until it has said.
    std::optional<bool> comPortAccepted() const { return comPort_; }
    std::optional<std::uint32_t> baudAnswer() const { return baud_; }
    // The value of the server's last SET-CONTROL answer.
    std::optional<std::uint8_t> controlAnswer() const { return control_; }
    int controlAnswers() const { return controlAnswers_; }
    std::optional<std::uint8_t> modemState() const { return modemState_; }
    // Whether this side sends and the server sends binary (no CR NUL).
    bool sendsBinary() const { return us_[kBinary]; }
    bool receivesBinary() const { return him_[kBinary]; }

private:
    enum class State { Data, Iac, Option, Sub, SubIac };
    void negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);
    void subnegotiation();

    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    bool afterCr_ = false;
    std::string sub_;
    std::array<bool, 256> us_{};  // options this side has enabled or asked to enable
    std::array<bool, 256> him_{}; // options the server has enabled or been asked to enable
    std::optional<bool> comPort_;
    std::optional<std::uint32_t> baud_;
    std::optional<std::uint8_t> control_;
    int controlAnswers_ = 0;
    std::optional<std::uint8_t> modemState_;
};

} // namespace zelny::telnet
