#pragma once
// The time left until a deadline on the monotonic clock, in the milliseconds
// that poll and select take; 0 once it has passed.
#include <chrono>

namespace zelny {

using SteadyClock = std::chrono::steady_clock;

inline int remainingMs(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace zelny
