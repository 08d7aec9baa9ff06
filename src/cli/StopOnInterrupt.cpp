#include "cli/StopOnInterrupt.h"

namespace zelny::cli {

namespace {

std::atomic<bool>* stopFlag = nullptr;
std::atomic<bool> interruptedFlag{false};

static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is set from a signal handler");

extern "C" void requestStop(int) {
    interruptedFlag.store(true);
    if (stopFlag) stopFlag->store(true);
}

} // namespace

StopOnInterrupt::StopOnInterrupt(std::atomic<bool>& stopRequested) {
    interruptedFlag = false;
    stopFlag = &stopRequested;
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &previous_[i]);
}

StopOnInterrupt::~StopOnInterrupt() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
    stopFlag = nullptr;
}

bool StopOnInterrupt::interrupted() {
    return interruptedFlag.load();
}

} // namespace zelny::cli
