/*
 * Builds the client's outgoing Telnet and COM-port byte strings and decodes the server's stream
 * one byte at a time. The decoder's state survives a sequence split across feed calls. Option
 * requests are answered through us_ and him_, which record what each side has enabled or asked
 * for, so an agreement that is already in place gets no further answer. COM-port subnegotiations
 * update the remembered baud rate, control value and modem state.
 */
#include "serial/TelnetCodec.h"

namespace zelny::telnet {

namespace {

constexpr std::size_t kMaxSubnegotiation = 64; // longer ones are not ours and are cut

std::string command(std::uint8_t verb, std::uint8_t option) {
    return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

bool weOffer(std::uint8_t option) {
    return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

bool weAccept(std::uint8_t option) {
    // Never ECHO: our own packets coming back would read as the register's.
    return option == kBinary || option == kSuppressGoAhead;
}

} // namespace

// For example, a non-binary "\r\xFF" becomes CR NUL FF FF, and a binary one becomes CR FF FF.
std::string escapeData(std::string_view data, bool binary) {
    std::string out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        out += c;
        if (static_cast<std::uint8_t>(c) == kIac)
            out += c;
        else if (c == '\r' && !binary)
            out += '\0';
    }
    return out;
}

std::string comPortCommand(std::uint8_t cmd, std::string_view value) {
    // The value is escaped as binary, the default, so a 255 in it is doubled but a CR gets no NUL.
    return command(kSb, kComPort) + static_cast<char>(cmd) + escapeData(value) + static_cast<char>(kIac) +
           static_cast<char>(kSe);
}

std::string setBaudRate(std::uint32_t baud) {
    // Big-endian, most significant byte first: 9600 = 0x2580 goes out as 00 00 25 80.
    const std::string value{static_cast<char>(baud >> 24), static_cast<char>(baud >> 16),
                            static_cast<char>(baud >> 8), static_cast<char>(baud)};
    return comPortCommand(kSetBaudRate, value);
}

std::string setControl(std::uint8_t value) {
    return comPortCommand(kSetControl, std::string(1, static_cast<char>(value)));
}

std::string openingNegotiation() {
    return command(kWill, kComPort) + command(kWill, kBinary) + command(kDo, kBinary) +
           command(kWill, kSuppressGoAhead) + command(kDo, kSuppressGoAhead);
}

Decoder::Decoder() {
    // What openingNegotiation asks for counts as asked: the server's agreement
    // needs no further answer.
    us_[kComPort] = us_[kBinary] = us_[kSuppressGoAhead] = true;
    him_[kBinary] = him_[kSuppressGoAhead] = true;
}

void Decoder::feed(std::string_view in, std::string& data, std::string& replies) {
    for (const char ch : in) {
        const auto b = static_cast<std::uint8_t>(ch);
        switch (state_) {
        case State::Data:
            if (b == kIac) {
                state_ = State::Iac;
                break;
            }
            // A server that is not binary sends CR as CR NUL.
            if (!(b == 0 && afterCr_ && !him_[kBinary])) data += ch;
            // afterCr_ follows every data byte, so in "\r\0\0" only the first NUL is dropped.
            afterCr_ = b == '\r';
            break;
        case State::Iac:
            if (b == kIac) {
                // IAC IAC stands for one literal 255 data byte, which can never be the CR of a CR
                // NUL.
                data += ch;
                afterCr_ = false;
                state_ = State::Data;
            } else if (b >= kWill) {
                verb_ = b;
                state_ = State::Option;
            } else if (b == kSb) {
                sub_.clear();
                state_ = State::Sub;
            } else {
                state_ = State::Data; // NOP, GA, SE out of place and the like carry nothing
            }
            break;
        case State::Option:
            negotiate(verb_, b, replies);
            state_ = State::Data;
            break;
        // Bytes past the limit are dropped, but reading goes on to IAC SE, so a long
        // subnegotiation is cut short without losing its end.
        case State::Sub:
            if (b == kIac)
                state_ = State::SubIac;
            else if (sub_.size() < kMaxSubnegotiation)
                sub_ += ch;
            break;
        case State::SubIac:
            if (b == kSe) {
                subnegotiation();
                state_ = State::Data;
            } else {
                // Inside a subnegotiation, IAC IAC is a literal 255. After any other byte, reading
                // returns to Sub and neither byte is kept.
                if (b == kIac && sub_.size() < kMaxSubnegotiation) sub_ += ch;
                state_ = State::Sub;
            }
            break;
        }
    }
}

void Decoder::negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
    switch (verb) {
    case kDo:
        // comPort_ follows the server's last DO or DONT even when nothing is answered. Because
        // us_[kComPort] is preset, a DO for it gets no WILL back.
        if (option == kComPort) comPort_ = true;
        if (!weOffer(option))
            replies += command(kWont, option);
        else if (!us_[option]) {
            us_[option] = true;
            replies += command(kWill, option);
        }
        break;
    case kDont:
        if (option == kComPort) comPort_ = false;
        // WONT goes out only when the option was on, so a repeated DONT gets no answer and
        // negotiation loops end.
        if (us_[option]) {
            us_[option] = false;
            replies += command(kWont, option);
        }
        break;
    case kWill:
        // ECHO and unknown options are refused with DONT every time they are offered.
        if (!weAccept(option))
            replies += command(kDont, option);
        else if (!him_[option]) {
            him_[option] = true;
            replies += command(kDo, option);
        }
        break;
    case kWont:
        if (him_[option]) {
            him_[option] = false;
            replies += command(kDont, option);
        }
        break;
    default:
        break;
    }
}

void Decoder::subnegotiation() {
    // sub_ holds the option, the command and the value, without IAC SE. Anything that is not COM
    // port, or is shorter than two bytes, is ignored.
    if (sub_.size() < 2 || static_cast<std::uint8_t>(sub_[0]) != kComPort) return;
    const auto cmd = static_cast<std::uint8_t>(sub_[1]);
    const std::string_view value = std::string_view(sub_).substr(2);
    // Server answers carry the command plus 100: a SET-BAUDRATE answer is 101, and its four bytes
    // 00 00 25 80 give 9600.
    if (cmd == kSetBaudRate + kServerOffset && value.size() == 4) {
        std::uint32_t baud = 0;
        for (const char c : value)
            baud = (baud << 8) | static_cast<std::uint8_t>(c);
        baud_ = baud;
    } else if (cmd == kSetControl + kServerOffset && value.size() == 1) {
        control_ = static_cast<std::uint8_t>(value[0]);
        // This counts every answer, including repeats of the same value, which controlAnswer alone
        // cannot show.
        ++controlAnswers_;
    } else if (cmd == kNotifyModemState + kServerOffset && value.size() == 1) {
        modemState_ = static_cast<std::uint8_t>(value[0]);
    }
}

} // namespace zelny::telnet
