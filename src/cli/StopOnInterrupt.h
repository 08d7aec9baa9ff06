#pragma once
// Ctrl+C (SIGINT), SIGTERM and SIGHUP while the guard lives set the engine's
// stop request instead of ending the program, so a run ends in order (65521)
// with the register's closing session, the port is released and no exchange
// file is left behind.
#include <array>
#include <atomic>
#include <csignal>

namespace zelny::cli {

class StopOnInterrupt {
public:
    explicit StopOnInterrupt(std::atomic<bool>& stopRequested);
    ~StopOnInterrupt();
    // One of the signals came since the guard was made.
    static bool interrupted();
    StopOnInterrupt(const StopOnInterrupt&) = delete;
    StopOnInterrupt& operator=(const StopOnInterrupt&) = delete;

private:
    static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, kSignals.size()> previous_{};
};

} // namespace zelny::cli
