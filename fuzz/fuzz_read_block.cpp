// The read session judging blocks from the register. The input is split at
// every 0x00 byte into blocks; each is given to TakeBlock as received and once
// more with valid framing and the expected sequence digit, so that the
// content checks behind the framing are reached as well.
#include "engine/Packet.h"
#include "engine/TableTransfer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file =
        (std::filesystem::temp_directory_path() / ("zelny-fuzz-read-" + std::to_string(getpid()) + ".txt"))
            .string();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte picks the field list, so layouts with block and record
    // numbers are covered too.
    static constexpr const char* kSwitches[] = {"/T01 /AABDEIJ", "/T11 /AABDEI", "/T19 /A2ADIJ /C50",
                                                "/T01 /A1DE /C9"};
    const char* tail = kSwitches[input.empty() ? 0 : static_cast<unsigned char>(input.front()) % 4];
    if (!input.empty()) input.remove_prefix(1);

    zelny::EngineOutput output;
    zelny::ErrorRecord errors(output);
    zelny::SwitchSet switches;
    switches.ParseSwitches("/F\"" + file + "\" " + tail + " /XU");
    zelny::ReadSession session(errors, output);
    if (session.Setup(1, switches)) {
        bool last = false;
        (void)session.NextPacket(last);
        char sequence = '0';
        while (!session.Broken()) {
            const std::size_t end = input.find('\0');
            const std::string_view block = input.substr(0, end);
            if (session.TakeBlock(block)) sequence = zelny::packet::nextSequence(sequence);
            if (!session.Broken() && session.TakeBlock(zelny::packet::framedBlock(sequence, block)))
                sequence = zelny::packet::nextSequence(sequence);
            if (end == std::string_view::npos) break;
            input.remove_prefix(end + 1);
        }
    }
    session.Destroy();
    std::filesystem::remove(file);
    return 0;
}
