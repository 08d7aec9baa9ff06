#pragma once
// The whole desktop program over the settings of the test's home, with
// message boxes answered from a script, started and past its first show.
#include "GuiTest.h"

#include "gui/Program.h"
#include "gui/app/TFormWait.h"
#include "app/MainFlow.h"

#include <memory>

namespace zelny::test {

// None when the program did not come up in time; dialogs is set to its
// scripted message boxes.
inline std::unique_ptr<Program> startProgram(ScriptedQtDialogs*& dialogs) {
    ProgramOptions options;
    options.programDir = qEnvironmentVariable("ZELNY_BIN");
    options.makeDialogs = [&dialogs](TFormWait& wait) {
        auto d = std::make_unique<ScriptedQtDialogs>(wait);
        dialogs = d.get();
        return d;
    };
    auto program = std::make_unique<Program>(std::move(options));
    program->show();
    if (!processUntil([&] { return program->flow().shownOnce() && !program->formWait().isVisible(); }, 10000))
        return nullptr;
    return program;
}

} // namespace zelny::test
