/*
 * Speaks to a Hayes modem over the engine's port. command() drops stale lines, writes the command
 * with CR and waits for one reply line, keeping it in reply_ and its number in replyCode_.
 * ModemDial and ModemHangUp each open the port at DialBaudRate and close it before returning.
 * Dialling needs reply code 0 after initCommand_, then maps the dial reply through kDialFailures.
 * Waiting polls the shared stop flag, so a user stop ends even an unbounded wait.
 */
#include "engine/Modem.h"

#include <algorithm>

namespace zelny {

namespace err = engine_error;

namespace {

constexpr char kCr = 13;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Dial replies that mean the call did not come up.
struct DialFailure {
    std::int64_t reply;
    std::uint16_t error;
};
constexpr DialFailure kDialFailures[] = {
    {2, 0x3002}, // someone is calling in
    {3, 0x3003}, // no carrier
    {4, 0x3004}, // command error
    {6, 0x3006}, // no dial tone
    {7, 0x3007}, // busy
    {8, 0x3008}, // no answer
};

} // namespace

// Example: "ATE0_V0" becomes "ATE0 V0".
std::string Modem::InitCommandFromSwitch(std::string_view value) {
    std::string command(value);
    std::replace(command.begin(), command.end(), '_', ' ');
    return command;
}

// Example: "10a" is trimmed to "10" and gives 10; "1a2" reads as 1, 0, 2 and gives 102; an empty
// or digit-free reply gives 0. Replies are kept to 10 bytes, so the value fits in int64.
std::int64_t Modem::ReplyCodeOf(std::string_view reply) {
    while (!reply.empty() && !isDigit(reply.back()))
        reply.remove_suffix(1);
    std::int64_t code = 0;
    for (char c : reply)
        code = code * 10 + (isDigit(c) ? c - '0' : 0);
    return code;
}

// Any code not in the table, including 0, returns 0, so the call counts as up.
std::uint16_t Modem::DialError(std::int64_t replyCode) {
    for (const auto& failure : kDialFailures)
        if (failure.reply == replyCode) return failure.error;
    return 0;
}

bool Modem::ModemCommand(std::string_view command, int wait) {
    return this->command(command, wait, true);
}

bool Modem::command(std::string_view command, int wait, bool silenceIsError) {
    // Cleared first so a failed command leaves no earlier answer behind.
    reply_.clear();
    replyCode_ = -1;
    // Lines that came before the command are not its answer.
    while (port_.PortReadLine()) {
    }
    std::string line(command);
    line.push_back(kCr);
    port_.PortWriteString(line);

    // With wait -1 the timer is armed at 255 but never checked, so only a reply or a stop request
    // ends the loop.
    port_.StartTimeoutTenths(static_cast<std::uint8_t>(wait < 0 ? 255 : wait));
    while (!port_.PortReadLine()) {
        if (wait >= 0 && port_.TimeoutElapsed()) {
            if (silenceIsError) errors_.SetError(err::kModemSilent, false);
            return false;
        }
        if (stopRequested_) {
            errors_.SetError(err::kUserStop, false);
            return false;
        }
        port_.clock().sleep(0);
    }
    reply_ = port_.LineBuffer().substr(0, MaxReplyLength);
    while (!reply_.empty() && reply_.back() == kCr)
        reply_.pop_back();
    replyCode_ = ReplyCodeOf(reply_);
    return true;
}

void Modem::waitGuardTime() {
    // The guard time is silence on the line, not work: sleep through it in
    // short slices instead of spinning.
    port_.StartTimeoutTenths(GuardTenths);
    while (!port_.TimeoutElapsed())
        port_.clock().sleep(10);
}

bool Modem::ModemCommandMode() {
    output_.ShowLine("Przelaczam w tryb komend");
    // A modem in command mode answers at once; an online one stays silent and
    // that silence is no error.
    if (command("AT", WaitProbe, false)) return true;
    waitGuardTime();
    port_.PortWriteString("+++");
    waitGuardTime();
    // Returns true in every case; whether "+++" took effect is not checked.
    return true;
}

void Modem::ModemHangUpSequence() {
    ModemCommandMode();
    output_.ShowLine("Rozlaczam...");
    ModemCommand("ATH", WaitHangUp);
    output_.ShowLine("Rozlaczony");
}

bool Modem::ModemDial(int portNumber, std::string_view phone) {
    if (!port_.PortOpen(portNumber, DialBaudRate)) {
        errors_.SetError(err::kPortOpen, false);
        return false;
    }
    output_.ShowLine("Inicjuje modem...");
    if (!ModemCommand(initCommand_, WaitInit)) {
        port_.PortClose();
        return false;
    }
    output_.ShowLine("Odpowiedz modemu: " + std::to_string(replyCode_));
    if (replyCode_ != 0) {
        errors_.SetError(err::kModemInit, false);
        port_.PortClose();
        return false;
    }
    // The first character of phone is the dial mode, so only the rest is shown, at most 30
    // characters; the whole value follows ATD.
    const std::string_view number = phone.size() > 1 ? phone.substr(1, 30) : std::string_view();
    output_.ShowPcLine("Dzwonie do " + std::string(number) + "...");
    // With WaitForever only a stop request makes this fail, and the modem is still hung up before
    // the port closes.
    if (!ModemCommand("ATD" + std::string(phone), WaitForever)) {
        ModemHangUpSequence();
        port_.PortClose();
        return false;
    }
    output_.ShowLine("Odpowiedz modemu: " + std::to_string(replyCode_));
    if (const std::uint16_t error = DialError(replyCode_)) {
        errors_.SetError(error, false);
        ModemHangUpSequence();
        port_.PortClose();
        return false;
    }
    output_.ShowLine("Polaczony");
    // The port is closed even when the call is up.
    port_.PortClose();
    return true;
}

bool Modem::ModemHangUp(int portNumber) {
    if (!port_.PortOpen(portNumber, DialBaudRate)) {
        errors_.SetError(err::kPortOpen, false);
        return false;
    }
    ModemHangUpSequence();
    // The lines are dropped after ATH whatever the modem answered.
    port_.PortSetLine(LineDtr, 0);
    port_.PortSetLine(LineRts, 0);
    port_.PortClose();
    return true;
}

} // namespace zelny
