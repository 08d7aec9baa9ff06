#pragma once
// Shared pieces of the window tests: one QApplication on the offscreen
// platform, message boxes answered from a script, and a private settings
// folder for each test.
#include "gui/QtDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelny::test {

// Message boxes replaced by a script: questions take the next answer, every
// message is recorded. The wait window stays real.
class ScriptedDialogs : public QtDialogs {
public:
    using QtDialogs::QtDialogs;

    struct Shown {
        std::string text;
        Severity severity;
    };

    Answer ask(const std::string& question, Severity severity) override {
        questions.push_back({question, severity});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question;
            return Answer::Cancel;
        }
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void tell(const std::string& message, Severity severity) override {
        messages.push_back({message, severity});
    }

    std::deque<Answer> answers;
    std::vector<Shown> questions;
    std::vector<Shown> messages;
};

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
