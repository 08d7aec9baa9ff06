#pragma once
// A clock that moves only when slept on or advanced: instant and exact.
#include "serial/Clock.h"

namespace zelny::testing {

class FakeClock final : public Clock {
public:
    explicit FakeClock(std::uint32_t start = 1000) : now_(start) {}
    std::uint32_t tick() override { return now_; }
    void sleep(std::uint32_t milliseconds) override { now_ += milliseconds; }
    void advance(std::uint32_t milliseconds) { now_ += milliseconds; }
    void set(std::uint32_t now) { now_ = now; }

private:
    std::uint32_t now_;
};

} // namespace zelny::testing
