#include "engine/Transmission.h"

namespace zelny {

std::string RunParameters(int baud, std::string_view parameters) {
    return "/LW /3 /P1 /B" + std::to_string(baud) + " " + std::string(parameters);
}

EngineRunResult TransmissionRunner::Run(std::string_view parameters) {
    engine_.BeginSession();
    return engine_.EngineRun(RunParameters(settings_.baud, parameters), settings_.portName);
}

} // namespace zelny
