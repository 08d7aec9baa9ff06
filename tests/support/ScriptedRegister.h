#pragma once
// A register's side of whole sessions for a ScriptedPort responder: ACKs the
// opening packet and every packet, takes the line with ENQ when the PC hands it
// over, then sends the queued blocks one per ACK and ends with EOT. A closing
// session ("/99-00/") is answered with the configured status.
#include "engine/Packet.h"

#include <deque>
#include <string>
#include <vector>

namespace zelny::testing {

class ScriptedRegister {
public:
    std::string status = "0000";      // answer to the closing session
    bool refuseRead = false;          // answer a read command's hand-over with EOT
    int unansweredClosings = 0;       // closing packets to leave without an answer
    std::deque<std::string> blocks;   // payloads of the blocks a read gets
    std::vector<std::string> packets; // payloads the PC sent, in order

    std::string operator()(const std::string& heard) {
        static const std::string ACK(1, packet::kAck), EOT(1, packet::kEot), ENQ(1, packet::kEnq);
        if (heard.rfind("\x04\x04\x04", 0) == 0) {
            closing_ = false;
            queued_.clear();
            sequence_ = '0';
            return ACK;
        }
        if (!heard.empty() && heard.front() == packet::kStx) {
            const std::string payload = heard.substr(2, heard.size() - 5);
            packets.push_back(payload);
            if (payload == "/99-00/" && unansweredClosings > 0) {
                --unansweredClosings;
                return {};
            }
            if (payload == "/99-00/") {
                closing_ = true;
                queued_ = {status + "0000"};
            } else if (payload.rfind("/20-", 0) == 0) {
                queued_ = blocks;
            }
            return ACK;
        }
        if (heard == EOT) return refuseRead && !closing_ ? EOT : ENQ;
        if (heard == ACK || heard == ACK + ACK) {
            if (queued_.empty()) return EOT;
            std::string next = std::string(1, packet::kStx) + packet::framedBlock(sequence_, queued_.front());
            queued_.pop_front();
            sequence_ = packet::nextSequence(sequence_);
            return next;
        }
        return {};
    }

private:
    bool closing_ = false;
    std::deque<std::string> queued_;
    char sequence_ = '0';
};

} // namespace zelny::testing
