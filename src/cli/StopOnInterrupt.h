#pragma once
// Ctrl+C (SIGINT), SIGTERM and SIGHUP, or on Windows Ctrl+C, Ctrl+Break and
// closing the console, while the guard lives set the engine's stop request
// instead of ending the program, so a run ends in order (65521) with the
// register's closing session, the port is released and no exchange file is
// left behind.
#include <atomic>

namespace zelny::cli {

class StopOnInterrupt {
public:
    explicit StopOnInterrupt(std::atomic<bool>& stopRequested);
    ~StopOnInterrupt();
    // An interrupt came since the guard was made.
    static bool interrupted();
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;
};

namespace interrupt {
// What the platform's handler calls; safe in a signal handler.
void requestStop();
// The platform's part (StopOnInterruptPosix.cpp, StopOnInterruptWin32.cpp).
void installHandler();
void removeHandler();
} // namespace interrupt

} // namespace zelny::cli
