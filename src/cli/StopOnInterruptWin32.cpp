#include "cli/StopOnInterrupt.h"

#include <windows.h>

namespace zelny::cli::interrupt {

namespace {

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        requestStop();
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void installHandler() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void removeHandler() {
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

} // namespace zelny::cli::interrupt
