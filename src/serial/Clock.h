#pragma once
// Time as the link and the port see it: a monotonic millisecond tick that
// wraps at 32 bits, and a sleep. Tests hand in a fake that moves only when told.
#include <cstdint>

namespace zelny {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps around after 2^32 ms.
    virtual std::uint32_t tick() = 0;
    virtual void sleep(std::uint32_t milliseconds) = 0;
};

// The machine's monotonic clock.
class SystemClock final : public Clock {
public:
    std::uint32_t tick() override;
    void sleep(std::uint32_t milliseconds) override;
};

} // namespace zelny
