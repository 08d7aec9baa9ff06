#include "serial/Clock.h"

#include <chrono>
#include <thread>

namespace zelny {

std::uint32_t SystemClock::tick() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SystemClock::sleep(std::uint32_t milliseconds) {
    // A zero sleep still yields, which is what the engine's step loop relies on.
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace zelny
