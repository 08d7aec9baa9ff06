/*
 * Replaces the person at the screen: ask() records each question and returns the next queued
 * answer, or Cancel once the queue is empty. Destructive questions are recorded twice and answered
 * the same way, messages are collected, waits run their step at once, and transmissions do
 * nothing.
 */
#pragma once
// Scripted answers in place of the person at the screen.
#include "common/Dialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace zelny::test {

class FakeDialogs : public Dialogs {
public:
    std::deque<Answer> answers;
    std::vector<std::string> questions;
    std::vector<std::string> destructiveQuestions; // also in questions
    std::vector<std::string> told;
    int duplicateWindowShown = 0;

    Answer ask(const std::string& question, Severity) override {
        questions.push_back(question);
        // Running out of answers cancels, so a question the script did not plan for ends the
        // command instead of hanging.
        if (answers.empty()) return Answer::Cancel;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    Answer askDestructive(const std::string& question, Severity severity, Choices) override {
        destructiveQuestions.push_back(question);
        // Forwarding to ask() records the question in questions as well and takes the same queued
        // answer.
        return ask(question, severity);
    }
    void tell(const std::string& message, Severity) override { told.push_back(message); }
    // The step runs directly, so any exception it throws reaches the caller.
    void runWithWait(const std::string&, const std::function<void()>& step) override { step(); }
    void runTransmission(const std::string&) override {}
    void showDuplicateNames() override { ++duplicateWindowShown; }
};

} // namespace zelny::test
