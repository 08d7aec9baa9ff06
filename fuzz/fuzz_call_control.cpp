// A call placed through a modem that answers whatever the input says. The
// input is split at every 0xFF byte into answers, one each time the PC has
// written. Whatever comes, the call set-up either fails with a message and
// leaves the line closed, or the call states follow each other sensibly: at
// most one connection, nothing after the call has ended.
#include "AnswerPort.h"
#include "telephony/HbTAPI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zelny;
using namespace zelny::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FakeClock clock;
    std::vector<LineNotification> seen;
    ModemSettings modem;
    modem.id = 1;
    modem.name = "Modem";
    THbTAPI tapi([&] { return std::vector<ModemSettings>{modem}; },
                 [&](PortReporter& reporter, const std::string&) -> std::unique_ptr<SerialPort> {
                     return std::make_unique<AnswerPort>(reporter, clock, splitAnswers(data, size));
                 },
                 clock, [&](const LineNotification& n) { seen.push_back(n); }, false);
    tapi.Initialize();
    try {
        tapi.MakeCall(0, "123", 0);
    } catch (const EHbTAPI&) {
        if (tapi.isOpen()) std::abort();
        return 0;
    }
    for (int i = 0; i < 400; ++i)
        tapi.monitorStep();
    int connected = 0;
    bool ended = false;
    for (const LineNotification& n : seen) {
        if (ended || n.message != tapi::kCallStateMessage) std::abort();
        if (n.first == tapi::LINECALLSTATE_CONNECTED) ++connected;
        if (n.first == tapi::LINECALLSTATE_DISCONNECTED) ended = true;
    }
    if (connected > 1) std::abort();
    tapi.Close();
    if (tapi.isOpen()) std::abort();
    return 0;
}
