#include "engine/Transmission.h"

namespace zelny {

std::string RunParameters(int baud, std::string_view parameters, unsigned long registerNumber) {
    const std::string number = registerNumber == 1 ? std::string() : "/E" + std::to_string(registerNumber) + " ";
    return "/LW /3 /P1 /B" + std::to_string(baud) + " " + number + std::string(parameters);
}

EngineRunResult TransmissionRunner::Run(std::string_view parameters) {
    engine_.BeginSession();
    return engine_.EngineRun(RunParameters(settings_.baud, parameters, settings_.registerNumber), settings_.portName);
}

} // namespace zelny
