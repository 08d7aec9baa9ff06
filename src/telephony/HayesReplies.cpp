/*
 * Reads a Hayes modem's result lines from a serial port and sorts them into ModemReply values.
 * ModemLineReader keeps an unfinished line between calls, so readLine and command together skip
 * echoes and blank line ends and hand back whole lines. classifyModemReply accepts both numeric
 * and word results.
 */
#include "telephony/HayesReplies.h"

#include <cctype>
#include <utility>

namespace zelny {

ModemReply classifyModemReply(const std::string& line) {
    // At most three digits, so stoi cannot overflow; e.g. "7" is Busy, while "10" counts as
    // Connect.
    if (!line.empty() && line.size() <= 3 && line.find_first_not_of("0123456789") == std::string::npos) {
        switch (std::stoi(line)) {
        case 0:
            return ModemReply::Ok;
        case 2:
            return ModemReply::Ring;
        case 3:
            return ModemReply::NoCarrier;
        case 4:
            return ModemReply::Error;
        case 6:
            return ModemReply::NoDialTone;
        case 7:
            return ModemReply::Busy;
        case 8:
            return ModemReply::NoAnswer;
        default:
            return ModemReply::Connect; // 1, 5, 9 and above
        }
    }
    std::string word;
    for (char c : line)
        word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (word == "OK") return ModemReply::Ok;
    // A prefix match, so "CONNECT 9600" counts too.
    if (word.rfind("CONNECT", 0) == 0) return ModemReply::Connect;
    if (word == "RING") return ModemReply::Ring;
    if (word == "NO CARRIER") return ModemReply::NoCarrier;
    if (word == "ERROR") return ModemReply::Error;
    if (word == "NO DIALTONE" || word == "NO DIAL TONE") return ModemReply::NoDialTone;
    if (word == "BUSY") return ModemReply::Busy;
    if (word == "NO ANSWER") return ModemReply::NoAnswer;
    return ModemReply::Other;
}

bool isCommandEcho(const std::string& line) {
    return line.size() >= 2 && std::toupper(static_cast<unsigned char>(line[0])) == 'A' &&
           std::toupper(static_cast<unsigned char>(line[1])) == 'T';
}

std::string ModemLineReader::readLine(std::uint32_t limitMs) {
    const std::uint32_t start = clock_.tick();
    for (;;) {
        const int c = port_.ReadByte();
        // A port failure ends the call at once; bytes already gathered stay in partial_.
        if (c == ReadFailed) return {};
        if (c == ReadNothing) {
            // Unsigned subtraction stays right when the tick counter wraps; with a limit of 0, the
            // first empty read ends the call.
            if (clock_.tick() - start >= limitMs) return {};
            continue;
        }
        if (c == '\r' || c == '\n') {
            // Skips the second byte of a CRLF pair and blank lines.
            if (partial_.empty()) continue;
            return std::exchange(partial_, std::string());
        }
        // Lines are capped at 80 bytes; the rest, up to the line end, is dropped.
        if (partial_.size() < 80) partial_.push_back(static_cast<char>(c));
    }
}

std::string ModemLineReader::command(const std::string& text, std::uint32_t limitMs) {
    port_.WriteBlock(text + "\r");
    const std::uint32_t start = clock_.tick();
    for (;;) {
        const std::uint32_t spent = clock_.tick() - start;
        // The limit covers the whole command, echoes included; once it is spent, only bytes
        // already there are read.
        const std::string line = readLine(spent >= limitMs ? 0 : limitMs - spent);
        if (line.empty() || !isCommandEcho(line)) return line;
    }
}

} // namespace zelny
