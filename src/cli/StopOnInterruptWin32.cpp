#include "cli/StopOnInterrupt.h"

#include <atomic>
#include <windows.h>

namespace zelny::cli::interrupt {

namespace {

std::atomic<bool> installed{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        requestStop();
        return TRUE;
    case CTRL_CLOSE_EVENT:
        // The process ends as soon as this returns, and Windows allows about
        // five seconds: wait that long for the run to end in order.
        requestStop();
        for (int waited = 0; installed.load() && waited < 4500; waited += 50)
            Sleep(50);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void installHandler() {
    installed = true;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void removeHandler() {
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    installed = false;
}

} // namespace zelny::cli::interrupt
