/*
 * Exercises the simulator's state text, its state file, its demo sales and its command-line
 * options. The state tests read a fixed text into a fresh model "275" memory, check the packed
 * records it produces, and write it back to compare with the source. Reading must reject each
 * malformed input with an EZelnyFileError that names the fault and leaves memory unchanged. Saving
 * and loading must agree with the in-memory tables, and demo sales must keep each record's values
 * consistent with its price.
 */
#include "SimClient.h"
#include "common/Errors.h"
#include "sim/DemoSales.h"
#include "sim/SimOptions.h"
#include "sim/StateFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zelny::sim {
namespace {

using namespace zelny::sim::testing;

// The "#" line and the blank line are accepted on reading but never written back, so the round
// trip removes both from the expected text. Each row starts with its record number, and records
// are then looked up by that number.
const char* const kState =
    "# stan\n"
    "[01]\n"
    " 1,01, 0,04,     1.50,Żółć gęsia      ,        12.00,    8.000,       150.00,  100.000,\n"
    "30,40, 8,01,999999.99,Kaucja          ,        -1.50,   -1.000,         0.00,    0.000,\n"
    "\n"
    "[11]\n"
    "   7, 1,01,     0.99,Chleb           ,         0.00,    0.000,\n"
    "[19]\n"
    "   2,00,00,     0.50,         0.00,    0.000,         0.00,    0.000,\n";

// Each test builds its own memory, so no table contents carry over from one test to the next.
RegisterMemory memory275() {
    return RegisterMemory(*registerModel("275", true));
}

TEST(StateFileTest, TextRoundTripsEveryTableAndPolishNames) {
    RegisterMemory memory = memory275();
    readStateText(memory, kState);
    ASSERT_EQ(memory.records(0x01).size(), 2u);
    ASSERT_EQ(memory.records(0x11).size(), 1u);
    ASSERT_EQ(memory.records(0x19).size(), 1u);
    // the name is held in the register's character set: Ż is C8 there
    EXPECT_EQ(memory.records(0x01).at(1).substr(8, 4), "\xC8\xCF\xD3\xCE");
    // The row "7, 1,01, 0.99" packs as 2 + 1 + 1 + 4 = 8 bytes: 7 in two bytes, 1 in one, the raw
    // byte 01, and the price 0.99 as 99 in four bytes, so prices are held in hundredths.
    EXPECT_EQ(memory.records(0x11).at(7).substr(0, 8),
              packDecimal(7, 2) + packDecimal(1, 1) + '\x01' + packDecimal(99, 4));
    std::string expected = kState;
    expected.erase(0, expected.find('\n') + 1);
    // Removing one of the two newlines deletes the blank line between the [01] rows and [11].
    expected.erase(expected.find("\n\n"), 1);
    const std::string text = stateText(memory);
    // The written text opens with a first line of its own, so the comparison starts after it.
    EXPECT_EQ(text.substr(text.find('\n') + 1), expected);
}

// Every case must throw, and the message must contain the case's needle. The needle is either the
// line number of the bad row or a word for the fault: a row before any header, a bad price, a
// short row, a repeated number, or a bad character in a name.
TEST(StateFileTest, BadLinesAreNamed) {
    const struct {
        const char* text;
        const char* needle;
    } cases[] = {
        {"[02]\n", "wiersz 1"},
        {" 1,01, 0,04,     1.50,Pieczywo        ,\n", "przed nagłówkiem"},
        {"[01]\n 1,01, 0,04,    x1.50,Pieczywo        ,        0.00,    0.000,         0.00,    0.000,\n",
         "wiersz 2"},
        {"[11]\n   7, 1,01,     0.99,Chleb           ,\n", "wiersz 2"}, // no counters: too short
        {"[11]\n   7, 1,01,     0.99,Chleb           ,         0.00,    0.000,\n"
         "   7, 1,01,     0.99,Chleb           ,         0.00,    0.000,\n",
         "powtórzony"},
        {"[11]\n   7, 1,01,     0.99,Chleb ☃         ,         0.00,    0.000,\n", "wiersz 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RegisterMemory memory = memory275();
        // Seeding record 1 gives table 0x11 exactly one record before the read.
        memory.records(0x11)[1] = TableLayout::find(0x11)->emptyRecord();
        try {
            readStateText(memory, c.text);
            // This is reached only when the read throws nothing.
            ADD_FAILURE() << "accepted";
        } catch (const EZelnyFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << e.what();
        }
        EXPECT_EQ(memory.records(0x11).size(), 1u); // nothing replaced on failure
    }
}

// The folder name carries the process id, so concurrent runs do not share files.
TEST(StateFileTest, SaveReplacesTheFileWhole) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("zelny4-sim-state-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "stan.txt").string();
    RegisterMemory memory = memory275();
    readStateText(memory, kState);
    saveState(memory, path);
    RegisterMemory again = memory275();
    loadState(again, path);
    EXPECT_EQ(again.records(0x01), memory.records(0x01));
    EXPECT_EQ(again.records(0x19), memory.records(0x19));
    // A successful save leaves no path + ".tmp" file behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // Saving into a folder that does not exist must fail rather than create it.
    EXPECT_THROW(saveState(memory, (dir / "brak" / "stan.txt").string()), EZelnyFileError);
    std::filesystem::remove_all(dir);
}

TEST(DemoSalesTest, FillsCountersAtTheRecordsPrice) {
    RegisterMemory memory = memory275();
    readStateText(memory, kState);
    // The fixed seed makes the generated sales the same on every run.
    std::mt19937 random(7);
    fillDemoSales(memory, random);
    const std::string text = stateText(memory);
    RegisterMemory again = memory275();
    // Re-reading the generated text proves every filled counter is still a value its item accepts.
    readStateText(again, text); // still valid values of their items
    const std::string& group = memory.records(0x01).at(1);
    const GroupLayout& daily = *TableLayout::find(0x01)->group('I');
    const GroupLayout& periodic = *TableLayout::find(0x01)->group('J');
    // The daily group's value and quantity lie back to back from daily.offset, so the quantity
    // starts items[0].bytes further on.
    const auto value =
        DecodeItem(daily.items[0], std::string_view(group).substr(daily.offset, daily.items[0].bytes));
    const auto quantity =
        DecodeItem(daily.items[1],
                   std::string_view(group).substr(daily.offset + daily.items[0].bytes, daily.items[1].bytes));
    const auto later = DecodeItem(
        periodic.items[1],
        std::string_view(group).substr(periodic.offset + periodic.items[0].bytes, periodic.items[1].bytes));
    ASSERT_TRUE(value && quantity && later);
    // Record 1 has the price 1.50, so a quantity of 4 must give a value of 6.00.
    EXPECT_DOUBLE_EQ(std::stod(*value), 1.50 * std::stod(*quantity));
    // The periodic quantity is never below the daily one.
    EXPECT_GE(std::stod(*later), std::stod(*quantity));
}

TEST(SimOptionsTest, ParsesTheCommandLine) {
    const SimOptions options =
        parseSimOptions({"--register", "12", "--model", "237", "--no-deposits", "--fault", "nak", "--fault",
                         "eot=0110", "--pace", "--baud", "2400", "--once"});
    EXPECT_EQ(options.registerNumber, 12u);
    EXPECT_EQ(options.model.maxCodes, 1000);
    EXPECT_EQ(options.model.maxDeposits, 0);
    EXPECT_TRUE(options.faults.nakOnce);
    EXPECT_EQ(options.faults.refuseStatus, 0x0110);
    EXPECT_EQ(options.baud, 2400u);
    EXPECT_TRUE(options.pace && options.once);
    // With no arguments the default model is used.
    EXPECT_EQ(parseSimOptions({}).model.name, "ER-A235P wersja A");
    EXPECT_EQ(parseSimOptions({"--model", "235B"}).model.maxCodes, 940);

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--register"},
                                                {"--register", "1000000"},
                                                {"--register", "-1"},
                                                {"--model", "999"},
                                                {"--fault", "eot=01"},
                                                {"--fault", "eot=0000"},
                                                {"--fault", "loud"},
                                                {"--baud", "0"},
                                                {"--link", ""},
                                                {"--frobnicate"}}) {
        // Each bad list must throw: a missing value, a register number out of range or negative,
        // an unknown model, a status with too few digits or zero, an unknown fault, a zero baud
        // rate, an empty link, or an unknown option. bad[0] identifies the failing case.
        EXPECT_THROW(parseSimOptions(bad), EZelnyError) << bad[0];
    }
}

} // namespace
} // namespace zelny::sim
