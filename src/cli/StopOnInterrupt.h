#pragma once
// Ctrl+C while the guard lives sets the engine's stop request instead of
// ending the program, so a run ends in order (65521), the port is released
// and no exchange file is left behind.
#include <atomic>
#include <csignal>

namespace zelny::cli {

class StopOnInterrupt {
public:
    explicit StopOnInterrupt(std::atomic<bool>& stopRequested);
    ~StopOnInterrupt();
    // Ctrl+C came since the guard was made.
    static bool interrupted();
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

private:
    struct sigaction previous_ {};
};

} // namespace zelny::cli
