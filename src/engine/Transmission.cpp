/*
 * Builds the engine's parameter string from the fixed prefix, the speed, the register number and
 * the dial switches, and runs one transmission, following a failed dialled run with a separate
 * hang-up run.
 */
#include "engine/Transmission.h"

#include "engine/EngineErrors.h"

namespace zelny {

std::string RunParameters(int baud, std::string_view parameters, unsigned long registerNumber) {
    // Register 1 adds nothing; register 3 at 9600 gives "/LW /3 /P1 /B9600 /E3 " before the
    // parameters.
    const std::string number = registerNumber == 1 ? std::string() : "/E" + std::to_string(registerNumber) + " ";
    return "/LW /3 /P1 /B" + std::to_string(baud) + " " + number + std::string(parameters);
}

std::string RunParameters(const TransmissionSettings& settings, std::string_view parameters) {
    std::string all = RunParameters(settings.baud, parameters, settings.registerNumber);
    if (!settings.dial.empty()) all += " /D" + settings.dial + " /H";
    return all;
}

namespace {

// A failure of the dial itself leaves no call: the modem was hung up there.
bool callMayBeUp(std::int32_t code) {
    // kBadPhone and the codes from 0x3000 to 0x30FF count as no call left up; any other nonzero
    // code may leave one.
    return code != engine_error::kBadPhone && (code < 0x3000 || code > 0x30FF);
}

} // namespace

EngineRunResult TransmissionRunner::Run(std::string_view parameters) {
    engine_.BeginSession();
    const EngineRunResult result =
        engine_.EngineRun(RunParameters(settings_, parameters), settings_.portName, settings_.portHandle);
    if (result.code != 0 && !settings_.dial.empty() && callMayBeUp(result.code)) {
        engine_.BeginSession();
        engine_.EngineRun(RunParameters(settings_.baud, "/H"), settings_.portName, settings_.portHandle);
    }
    return result;
}

} // namespace zelny
