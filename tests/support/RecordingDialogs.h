#pragma once
// A person at the screen played from a script, over any Dialogs: questions
// take the next scripted answer, and every question and message is recorded
// with its severity.
#include "common/Dialogs.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelny::test {

template <class Base> class RecordingDialogs : public Base {
public:
    using Base::Base;
    using Answer = Dialogs::Answer;

    struct Shown {
        std::string text;
        Severity severity;
        bool destructive = false; // a question whose default is No
    };

    Answer ask(const std::string& question, Severity severity) override { return next({question, severity}); }
    Answer askDestructive(const std::string& question, Severity severity, Dialogs::Choices) override {
        return next({question, severity, true});
    }
    void tell(const std::string& message, Severity severity) override {
        messages.push_back({message, severity});
    }

    std::deque<Answer> answers;
    std::vector<Shown> questions;
    std::vector<Shown> messages;

private:
    Answer next(Shown question) {
        questions.push_back(question);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question.text;
            return Answer::Cancel;
        }
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

} // namespace zelny::test
