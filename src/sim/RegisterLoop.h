// The register at work on its end of the line: what zelny4-sim runs in its
// main thread and the desktop program and zelny4-cli run on a thread of
// their own for the built-in virtual register.
#pragma once

#include "sim/PtyLine.h"
#include "sim/RegisterSession.h"
#include "sim/SimOptions.h"

#include <functional>

namespace zelny::sim {

// The tables of options.stateFile when it exists, then the demo sales
// counters when asked for.
RegisterMemory prepareMemory(const SimOptions& options, const LogFunction& log);

// Writes the tables to options.stateFile (if any); a failure is reported on
// stderr and the register goes on.
void saveMemory(const RegisterMemory& memory, const SimOptions& options, const LogFunction& log);

// Answers the PC on line until stopRequested() says so, or with --once after
// one complete transmission. Saves the tables after each change.
void serveLine(PtyLine& line, RegisterMemory& memory, const SimOptions& options,
               const std::function<bool()>& stopRequested, const LogFunction& log);

} // namespace zelny::sim
