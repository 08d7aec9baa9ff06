/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP that only calls requestStop. Each signal's
 * previous action is saved so that removeHandler can restore it.
 */
#include "cli/StopOnInterrupt.h"

#include <array>
#include <csignal>

namespace zelny::cli::interrupt {

namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
// previous[i] holds the earlier action of kSignals[i], indexed in step with kSignals.
std::array<struct sigaction, kSignals.size()> previous{};

extern "C" void onSignal(int) {
    requestStop();
}

} // namespace

void installHandler() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    // sa_flags stays 0, so SA_RESTART is not set: a blocking call interrupted by one of these
    // signals may fail with EINTR.
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &previous[i]);
}

void removeHandler() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
}

} // namespace zelny::cli::interrupt
