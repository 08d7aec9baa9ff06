#pragma once
// Shared pieces of the window tests: one QApplication on the offscreen
// platform, message boxes answered from a script, and a private settings
// folder for each test.
#include "gui/QtDialogs.h"
#include "support/RecordingDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zelny::test {

// Message boxes replaced by a script; the wait window stays real.
using ScriptedQtDialogs = RecordingDialogs<QtDialogs>;

// Runs pending events until done() holds or the time is up.
template <class Done> bool processUntil(Done done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace zelny::test
