#pragma once
// Ctrl+C while the engine runs sets its stop request instead of ending the
// program, so the run ends in order (65521) and the port is released.
#include <atomic>
#include <csignal>

namespace zelny::cli {

class StopOnInterrupt {
public:
    explicit StopOnInterrupt(std::atomic<bool>& stopRequested);
    ~StopOnInterrupt();
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

private:
    struct sigaction previous_ {};
};

} // namespace zelny::cli
