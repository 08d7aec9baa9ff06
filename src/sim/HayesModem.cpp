/*
 * Emulates a Hayes modem's command and online modes as a state machine driven by receive and tick,
 * both given the current time in milliseconds. In Command state, commandByte echoes and collects a
 * line; at the return character, execute parses the text after "AT". A D command moves to Dialling
 * until finishDial, which takes its result from the settings and goes Online for a connecting
 * result. Online, each PC byte passes to the register while an escape counter watches for three
 * escape characters framed by guard times, which tick then turns back into command mode. receive
 * runs tick first, so anything already due is sent before the answers to the new bytes.
 */
#include "sim/HayesModem.h"

#include <algorithm>
#include <cstdio>

namespace zelny::sim {

namespace {

// S registers that the modem itself uses.
constexpr int kEscapeRegister = 2;    // the escape character, "+"
constexpr int kReturnRegister = 3;    // ends a command line
constexpr int kLineFeedRegister = 4;  // ends a word result
constexpr int kBackspaceRegister = 5; // takes back a typed character
constexpr int kGuardRegister = 12;    // guard time around the escape, in fiftieths of a second

// line_ can hold one character more than this, so an overlong line is recognised at the return and
// answered with ERROR instead of being run cut short.
constexpr std::size_t kMaxCommandLine = 255;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Gives the V1 word for each result code; 9 and any unlisted code give plain CONNECT.
const char* resultWord(int result) {
    switch (result) {
    case 0:
        return "OK";
    case 1:
        return "CONNECT";
    case 2:
        return "RING";
    case 3:
        return "NO CARRIER";
    case 4:
        return "ERROR";
    case 5:
        return "CONNECT 1200";
    case 6:
        return "NO DIALTONE";
    case 7:
        return "BUSY";
    case 8:
        return "NO ANSWER";
    case 10:
        return "CONNECT 2400";
    case 11:
        return "CONNECT 4800";
    case 12:
        return "CONNECT 9600";
    case 13:
        return "CONNECT 7200";
    case 14:
        return "CONNECT 12000";
    case 15:
        return "CONNECT 14400";
    case 16:
        return "CONNECT 19200";
    default:
        return "CONNECT";
    }
}

} // namespace

HayesModem::HayesModem() : HayesModem(Settings{}) {}

HayesModem::HayesModem(Settings settings) : settings_(settings) {
    reset();
}

// Restores the settings that ATZ and AT&F return to, and sets every S register not named here to
// 0. The call state, the command line and the timers are left as they are.
void HayesModem::reset() {
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
    registers_.fill(0);
    registers_[kEscapeRegister] = '+';
    registers_[kReturnRegister] = 13;
    registers_[kLineFeedRegister] = 10;
    registers_[kBackspaceRegister] = 8;
    registers_[6] = 2;  // wait for dial tone, s
    registers_[7] = 50; // wait for carrier, s
    registers_[8] = 2;  // comma pause, s
    // 50 fiftieths of a second makes a one-second guard time, since guardMs multiplies by 20.
    registers_[kGuardRegister] = 50;
}

void HayesModem::hangUp() {
    // Only a call that was up sets callEnded_, so a hang-up without a call reports nothing to
    // takeCallEnded.
    if (callUp_) callEnded_ = true;
    callUp_ = false;
    state_ = State::Command;
}

bool HayesModem::takeCallEnded() {
    const bool ended = callEnded_;
    callEnded_ = false;
    return ended;
}

bool HayesModem::Connects(int result) {
    // Codes 1, 5 and 9 upwards connect; 0, 2 to 4, 6 to 8 and negative codes do not.
    return result == 1 || result == 5 || result >= 9;
}

std::string HayesModem::resultText(int result) const {
    // Q1 silences every result. V0 sends the number followed by S3, for example "4" and CR for
    // ERROR. Both forms use S3 and S4 as they are set at that moment.
    if (quiet_) return {};
    const char cr = static_cast<char>(registers_[kReturnRegister]);
    const char lf = static_cast<char>(registers_[kLineFeedRegister]);
    if (!verbose_) return std::to_string(result) + cr;
    return std::string{cr, lf} + resultWord(result) + cr + lf;
}

HayesModem::Output HayesModem::receive(std::string_view bytes, std::int64_t now) {
    Output out;
    out.toPc = tick(now); // what fell due before these bytes came
    const auto escape = static_cast<char>(registers_[kEscapeRegister]);
    for (char c : bytes) {
        switch (state_) {
        case State::Command:
            out.toPc += commandByte(c, now);
            break;
        case State::Dialling:
            // Any character gives up the call being placed; the character is lost.
            state_ = State::Command;
            line_.clear();
            out.toPc += resultText(NoCarrier);
            break;
        case State::Online:
            out.toRegister.push_back(c);
            // Setting S2 to 128 or more turns escape detection off.
            if (c == escape && registers_[kEscapeRegister] < 128) {
                // The first escape needs at least the guard time of silence since the PC's
                // previous byte; the second and third must each follow the one before within the
                // guard time. For example, with S12 = 50 (1000 ms), a byte at 0 followed by "+" at
                // 1500, 1600 and 1700 counts 1, 2, 3, and a fourth "+" at 1800 resets the count to
                // 0.
                const std::int64_t since = now - (escapeCount_ > 0 ? escapeAt_ : lastPcByteAt_);
                if (escapeCount_ == 0)
                    escapeCount_ = since >= guardMs() ? 1 : 0;
                else if (escapeCount_ < 3 && since < guardMs())
                    ++escapeCount_;
                else // too slow (it may begin a new escape) or a fourth one
                    escapeCount_ = escapeCount_ < 3 && since >= guardMs() ? 1 : 0;
                escapeAt_ = now;
            } else {
                // Any other byte breaks the sequence, even after three escapes, so the guard time
                // after them must stay silent.
                escapeCount_ = 0;
            }
            lastPcByteAt_ = now;
            break;
        }
    }
    return out;
}

std::string HayesModem::tick(std::int64_t now) {
    // Returns at most one event per call, in this order: a due dial result, the far side's timed
    // hang-up (which also applies in command mode after an escape, since callUp_ stays set), then
    // the end of a completed escape.
    if (state_ == State::Dialling && now >= dialDueAt_) return finishDial();
    if (callUp_ && settings_.hangUpAfterMs > 0 && now - connectedAt_ >= settings_.hangUpAfterMs) {
        hangUp();
        return resultText(NoCarrier);
    }
    if (state_ == State::Online && escapeCount_ == 3 && now - escapeAt_ >= guardMs()) {
        escapeCount_ = 0;
        state_ = State::Command;
        line_.clear();
        return resultText(Ok);
    }
    return {};
}

std::string HayesModem::finishDial() {
    const int result = settings_.dialResult;
    state_ = State::Command;
    if (Connects(result)) {
        callUp_ = true;
        // The connection time and the last-byte time are taken from the due time rather than from
        // when tick ran, so the hang-up timer and the first escape's guard time both start where
        // the dial ended.
        connectedAt_ = dialDueAt_;
        state_ = State::Online;
        lastPcByteAt_ = dialDueAt_;
        escapeCount_ = 0;
    }
    return resultText(result);
}

std::string HayesModem::commandByte(char c, std::int64_t now) {
    std::string out;
    // The echo comes before any other handling, so with E1 backspace, return and control
    // characters are echoed as well.
    if (echo_) out.push_back(c);
    const auto code = static_cast<std::uint8_t>(c);
    if (code == registers_[kBackspaceRegister]) {
        if (!line_.empty()) line_.pop_back();
        return out;
    }
    if (code == registers_[kReturnRegister]) {
        std::string typed = std::move(line_);
        line_.clear();
        // A command line starts at "AT" (either case); whatever came before
        // it, or a line without it, is noise.
        for (std::size_t i = 0; i + 1 < typed.size(); ++i) {
            if (upper(typed[i]) == 'A' && upper(typed[i + 1]) == 'T') {
                // The length check counts the whole typed line, including any noise before "AT".
                if (typed.size() > kMaxCommandLine) return out + resultText(Error);
                return out + execute(std::string_view(typed).substr(i + 2), now);
            }
        }
        return out;
    }
    // Other control characters are dropped; printable ones are kept up to one past
    // kMaxCommandLine.
    if (code < 32) return out;
    if (line_.size() <= kMaxCommandLine) line_.push_back(c);
    return out;
}

// Walks the text after "AT" one command letter at a time, and each case consumes its own number.
// The first invalid command ends the line with ERROR, discarding any S? answers gathered so far.
// D, O, Z and A end the line at once with their own result, so commands after them are not run.
std::string HayesModem::execute(std::string_view command, std::int64_t now) {
    std::string out;
    std::size_t i = 0;
    // The number after a command letter; -1 when there is none.
    const auto number = [&]() -> long {
        if (i >= command.size() || !isDigit(command[i])) return -1;
        long value = 0;
        while (i < command.size() && isDigit(command[i])) {
            // The value stops growing at 100000, so a long run of digits cannot overflow and still
            // exceeds every limit checked below.
            value = std::min(value * 10 + (command[i] - '0'), 100000L);
            ++i;
        }
        return value;
    };
    // E, V, Q: 0 or 1, nothing meaning 0.
    const auto flag = [&](bool& target) {
        const long value = number();
        // E, V and Q accept only 0, 1 or no digits; E2 gives ERROR.
        if (value > 1) return false;
        target = value == 1;
        return true;
    };

    while (i < command.size()) {
        const char c = upper(command[i++]);
        bool ok = true;
        switch (c) {
        case ' ':
            break;
        case 'D': {
            // Dialling while a call is up is an error, even in command mode after an escape.
            if (callUp_) return resultText(Error);
            std::string_view dial = command.substr(i);
            while (!dial.empty() && dial.back() == ' ')
                dial.remove_suffix(1);
            // A dial string ending in ";" returns to command mode at once.
            if (!dial.empty() && dial.back() == ';') return resultText(Ok);
            state_ = State::Dialling;
            dialDueAt_ = now + settings_.dialMs;
            // The dial string itself is never parsed; every dial ends with settings_.dialResult.
            // With dialMs of zero or less, the result comes at once. Otherwise the modem waits
            // silently in Dialling until tick gives the result or a PC byte ends the dial with NO
            // CARRIER.
            return settings_.dialMs <= 0 ? finishDial() : std::string();
        }
        case 'E':
            ok = flag(echo_);
            break;
        case 'V':
            ok = flag(verbose_);
            break;
        case 'Q':
            ok = flag(quiet_);
            break;
        case 'H': {
            const long value = number();
            // H and H0 hang up, H1 is accepted and does nothing, and H2 or more is an error.
            ok = value <= 1;
            if (ok && value <= 0) hangUp();
            break;
        }
        case 'O':
            number();
            // O goes back online only while a call is up, and restarts escape detection from now.
            if (!callUp_) return resultText(NoCarrier);
            state_ = State::Online;
            lastPcByteAt_ = now;
            escapeCount_ = 0;
            return resultText(Connect);
        case 'Z':
            reset();
            // Z also hangs up, so callEnded_ is set if a call was up.
            hangUp();
            return resultText(Ok);
        case 'A':
            // Nobody is calling in.
            return resultText(callUp_ ? Error : NoCarrier);
        case 'S': {
            const long reg = number();
            // An S without a register number (-1) or with one above 255 is an error. S7 with
            // neither = nor ? is accepted and does nothing.
            ok = reg >= 0 && reg <= 255;
            if (!ok) break;
            if (i < command.size() && command[i] == '=') {
                ++i;
                const long value = number();
                ok = value <= 255;
                if (ok)
                    registers_[static_cast<std::size_t>(reg)] =
                        static_cast<std::uint8_t>(value < 0 ? 0 : value);
            } else if (i < command.size() && command[i] == '?') {
                ++i;
                char text[4];
                // The register is read back as three digits, so 50 gives "050", framed like a
                // result code in the current V mode. This reply is sent even under Q1.
                std::snprintf(text, sizeof text, "%03u", registers_[static_cast<std::size_t>(reg)]);
                const char cr = static_cast<char>(registers_[kReturnRegister]);
                const char lf = static_cast<char>(registers_[kLineFeedRegister]);
                out += verbose_ ? std::string{cr, lf} + text + cr + lf : std::string(text) + cr;
            }
            break;
        }
        case '&':
        case '\\': {
            const char letter = i < command.size() ? upper(command[i++]) : '\0';
            ok = letter >= 'A' && letter <= 'Z';
            number();
            if (ok && c == '&' && letter == 'F') reset();
            break;
        }
        case '+':
        case '%':
            // Extended commands: taken as they are.
            i = command.size();
            break;
        default:
            // The remaining basic settings (speaker, dialling mode, result set...).
            ok = c >= 'A' && c <= 'Z';
            number();
            break;
        }
        if (!ok) return resultText(Error);
    }
    return out + resultText(Ok);
}

} // namespace zelny::sim
