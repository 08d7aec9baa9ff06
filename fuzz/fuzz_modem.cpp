// The modem commands fed with whatever a modem might answer. The input is
// split at every 0xFF byte into answers; each time the PC has written and
// reads again, the next answer arrives. The first byte picks dialling or
// hanging up and the initialisation command. When nothing has come for a
// while the user presses stop, so a dial that never gets its reply still ends.
#include "AnswerPort.h"
#include "engine/Modem.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

using namespace zelny;
using namespace zelny::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::deque<std::string> answers = splitAnswers(data + 1, size - 1);
    FakeClock clock;
    NullReporter reporter;
    EngineOutput output;
    ErrorRecord errors(output);
    std::atomic<bool> stop{false};
    AnswerPort port(reporter, clock, std::move(answers), &stop);
    PortInterface line(port, clock);
    Modem modem(line, errors, output, stop);
    if (data[0] & 2) modem.SetInitCommand(Modem::InitCommandFromSwitch("ATZ_E0_V0"));
    if (data[0] & 1)
        modem.ModemHangUp(1);
    else
        modem.ModemDial(1, "T123456");
    if (port.isOpen()) std::abort(); // every path closes the port
    return 0;
}
