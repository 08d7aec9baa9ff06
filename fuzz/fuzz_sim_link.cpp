// The virtual register's side of the link, fed what a PC might send. The
// input is split at newlines; a piece starting with "!" goes on the line as
// it is, any other piece is framed as the PC's next packet, so the fuzzer
// reaches the session's parsing past the checksum. Whatever the register
// accepts must survive its state file unchanged.
#include "engine/Packet.h"
#include "sim/RegisterLink.h"
#include "sim/StateFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace zelny;
using namespace zelny::sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegisterMemory memory(*registerModel("275", true));
    RegisterLink link(memory, 1, {}, [](const std::string&) {});
    std::int64_t now = 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    link.receive(packet::openingPacket(1), now);
    char sequence = '0';
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view piece = input.substr(start, end - start);
        start = end + 1;
        now += 100;
        std::string answer;
        if (!piece.empty() && piece[0] == '!') {
            answer = link.receive(piece.substr(1), now);
        } else {
            answer = link.receive(packet::framePacket(sequence, piece), now);
            if (answer == std::string(1, packet::kAck)) sequence = packet::nextSequence(sequence);
        }
        link.tick(now);
    }
    // End the session and take every block the register has to give.
    std::string answer = link.receive(std::string(1, packet::kEot), now);
    for (int i = 0; i < 10000 && !answer.empty() && answer != std::string(1, packet::kEot); ++i)
        answer = link.receive(std::string(1, packet::kAck), now);

    RegisterMemory reloaded(memory.model());
    readStateText(reloaded, stateText(memory));
    for (int table : {0x01, 0x11, 0x19})
        if (reloaded.records(table) != memory.records(table)) std::abort();
    return 0;
}
