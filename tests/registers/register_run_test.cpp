/*
 * Tests how RegisterRun schedules the work for each register and turns the way each one ends into
 * an outcome. Registers whose ports name the same line run one after another, and different lines
 * run at the same time. An exception thrown by the work becomes a failed outcome with its message.
 * A message told through dialogs before a silent abort becomes that register's text. A stop
 * request ends the registers that are still waiting with the stop message.
 */
#include "common/Errors.h"
#include "registers/RegisterRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace zelny {
namespace {

using namespace std::chrono_literals;

// No transmission happens here: the work only shows how the run schedules
// registers and turns their ends into outcomes.
TEST(RegisterRun, OneThreadAPortRegistersOfOnePortOneAfterTheOther) {
    // None of the ports name the virtual register, so the state path given here is not used.
    VirtualRegisterHost host("/nonexistent/kasa.txt");
    // C's port differs from A's only in letter case. The work counts C on A's line, so the check
    // below fails unless the run treats the two as one line.
    RegisterRun run({{"A", "/dev/x1"}, {"B", "/dev/x2"}, {"C", "/DEV/X1"}, {"D", "/dev/x3"}}, host);
    std::mutex mutex;
    std::map<std::string, int> activeOnLine;
    int active = 0, mostActive = 0;
    bool lineShared = false;
    const auto outcomes = run.run([&](const RegisterEntry& e, Dialogs&, const ExchangeFileNames& files) {
        const std::string line = e.name == "C" ? "/dev/x1" : e.port;
        {
            std::lock_guard lock(mutex);
            // A count above zero on entry means another register was already on this line.
            lineShared = lineShared || activeOnLine[line]++ > 0;
            mostActive = std::max(mostActive, ++active);
        }
        // The sleep keeps each register busy long enough for registers on different lines to
        // overlap.
        std::this_thread::sleep_for(100ms);
        {
            std::lock_guard lock(mutex);
            --activeOnLine[line];
            --active;
        }
        if (e.name == "B") throw EZelnyError("Kasa nie odpowiada");
        return files.codes;
    });
    EXPECT_FALSE(lineShared);
    // Three distinct lines, x1, x2 and x3, allow at most three registers at once, because A and C
    // must take turns.
    EXPECT_EQ(mostActive, 3);
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_TRUE(outcomes[0].ok);
    EXPECT_FALSE(outcomes[1].ok);
    // B keeps the default number 1, so its line reads "Kasa 1 (B): " followed by the message it
    // threw.
    EXPECT_EQ(resultLine(run.registers()[1], outcomes[1]), "Kasa 1 (B): Kasa nie odpowiada");
    // each register has exchange files of its own
    EXPECT_NE(outcomes[0].text, outcomes[2].text);
}

TEST(RegisterRun, AFailureToldBeforeASilentAbortAndAStopReachTheResultLines) {
    VirtualRegisterHost host("/nonexistent/kasa.txt");
    // All three registers share one port, so they run in list order, with A first.
    RegisterRun run({{"A", "/dev/x1"}, {"B", "/dev/x1"}, {"C", "/dev/x1"}}, host);
    const auto outcomes = run.run([&](const RegisterEntry& e, Dialogs& dialogs, const ExchangeFileNames&) {
        if (e.name == "A") {
            dialogs.tell("Numery nie mogą się powtarzać.", Severity::Error);
            // The stop is raised while A still holds the line, before B or C start.
            run.stopRequest() = true; // as Ctrl+C would
            std::this_thread::sleep_for(200ms);
            throw ESilentAbort();
        }
        // B and C never produce "wysłano": the stop request ends them with the stop message
        // instead.
        dialogs.runTransmission("/T11");
        return std::string("wysłano");
    });
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].text, "Numery nie mogą się powtarzać.");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_FALSE(outcomes[i].ok);
        EXPECT_EQ(outcomes[i].text, "Przerwano na żądanie użytkownika.");
    }
}

} // namespace
} // namespace zelny
