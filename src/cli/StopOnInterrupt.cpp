/*
 * Connects the platform's signal handler to a run's stop request. The guard's constructor clears
 * the interrupted mark, points stopFlag at the caller's atomic and installs the handler. Its
 * destructor removes the handler before clearing the pointer.
 */
#include "cli/StopOnInterrupt.h"

namespace zelny::cli {

namespace {

std::atomic<bool>* stopFlag = nullptr;
std::atomic<bool> interruptedFlag{false};

// Only lock-free atomics may be touched from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free, "the stop request is set from a signal handler");

} // namespace

void interrupt::requestStop() {
    interruptedFlag.store(true);
    if (stopFlag) stopFlag->store(true);
}

StopOnInterrupt::StopOnInterrupt(std::atomic<bool>& stopRequested) {
    interruptedFlag = false;
    stopFlag = &stopRequested;
    interrupt::installHandler();
}

StopOnInterrupt::~StopOnInterrupt() {
    interrupt::removeHandler();
    stopFlag = nullptr;
}

bool StopOnInterrupt::interrupted() {
    return interruptedFlag.load();
}

} // namespace zelny::cli
