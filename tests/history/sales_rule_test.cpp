// The period sales rule over sequences of readings, through the archive.
#include "history/PeriodReport.h"
#include "HistoryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace zelny::test {
namespace {

// One scenario: readings given oldest first, a report range, and the expected value sold per
// record, where a missing record means it sold nothing.
struct RuleCase {
    const char* what;
    std::vector<TestReading> readings;
    std::string from, to;
    std::map<int, std::int64_t> sales; // value sold per record in the period
};

// Only the first counter of each row is kept, keyed by record number.
std::map<int, std::int64_t> salesOf(const PeriodReport& report) {
    std::map<int, std::int64_t> out;
    for (const ReportRow& r : report.rows)
        out[r.number] = r.sales[0];
    return out;
}

// Worked cases: daily resets give 1000 + 700 + 400 = 2100; a gap puts 1600 - 1000 = 600 on the
// next reading's day; a re-created record 5 counts 1300 in full while 6 adds 90 - 80 = 10.
TEST(SalesRule, PeriodSalesOfReadingSequences) {
    const std::vector<RuleCase> cases = {
        {"first reading counts in full", {{"2026-03-01 20:00:00", {{5, 1000}}}}, "2026-03-01", "2026-03-01",
         {{5, 1000}}},
        {"increase since the previous reading",
         {{"2026-03-01 20:00:00", {{5, 1000}}},
          {"2026-03-02 20:00:00", {{5, 1500}}},
          {"2026-03-03 20:00:00", {{5, 1750}}}},
         "2026-03-02",
         "2026-03-03",
         {{5, 750}}},
        {"whole range from the first reading",
         {{"2026-03-01 20:00:00", {{5, 1000}}}, {"2026-03-02 20:00:00", {{5, 1500}}}},
         "2026-03-01",
         "2026-03-31",
         {{5, 1500}}},
        {"a reset in between: the new value is the sale",
         {{"2026-03-01 20:00:00", {{5, 1000}}}, {"2026-03-02 20:00:00", {{5, 300}}}},
         "2026-03-02",
         "2026-03-02",
         {{5, 300}}},
        {"resets every day",
         {{"2026-03-01 20:00:00", {{5, 1000}}},
          {"2026-03-02 20:00:00", {{5, 700}}},
          {"2026-03-03 20:00:00", {{5, 400}}}},
         "2026-03-01",
         "2026-03-03",
         {{5, 2100}}},
        {"a missing day goes to the next reading",
         {{"2026-03-01 20:00:00", {{5, 1000}}}, {"2026-03-03 20:00:00", {{5, 1600}}}},
         "2026-03-03",
         "2026-03-03",
         {{5, 600}}},
        {"a day without a reading sold nothing",
         {{"2026-03-01 20:00:00", {{5, 1000}}}, {"2026-03-03 20:00:00", {{5, 1600}}}},
         "2026-03-02",
         "2026-03-02",
         {}},
        {"a record deleted and re-created counts in full",
         {{"2026-03-01 20:00:00", {{5, 1000}, {6, 50}}},
          {"2026-03-02 20:00:00", {{6, 80}}},
          {"2026-03-03 20:00:00", {{5, 1300}, {6, 90}}}},
         "2026-03-03",
         "2026-03-03",
         {{5, 1300}, {6, 10}}},
        {"two readings on one day",
         {{"2026-03-01 08:00:00", {{5, 100}}}, {"2026-03-01 20:00:00", {{5, 1300}}}},
         "2026-03-01",
         "2026-03-01",
         {{5, 1300}}},
        {"another register's readings do not count",
         {{"2026-03-01 20:00:00", {{5, 1000}}},
          {"2026-03-02 10:00:00", {{5, 5000}}, "Kasa 2"},
          {"2026-03-02 20:00:00", {{5, 1200}}}},
         "2026-03-02",
         "2026-03-02",
         {{5, 200}}},
        {"another table's readings do not count",
         {{"2026-03-01 20:00:00", {{5, 1000}}},
          {"2026-03-02 10:00:00", {{5, 90}}, "Kasa 1", 0},
          {"2026-03-02 20:00:00", {{5, 1200}}}},
         "2026-03-02",
         "2026-03-02",
         {{5, 200}}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh archive, so readings from one case never reach another.
        HistoryFixture history("rule");
        auto store = history.open();
        // Stored newest first: the archive orders by the time of reading.
        for (auto it = c.readings.rbegin(); it != c.readings.rend(); ++it)
            store->addReading(makeReading(*it));
        // The report always covers register "Kasa 1", table 1, so the readings of "Kasa 2" and
        // table 0 have to be left out.
        const PeriodReport report = computeReport(*store, {"Kasa 1", 1, c.from, c.to});
        EXPECT_EQ(salesOf(report), c.sales);
        // The report's total of the first counter must equal the sum of the expected per-record
        // sales.
        std::int64_t total = 0;
        for (const auto& [number, value] : c.sales)
            total += value;
        EXPECT_EQ(report.totals[0], total);
    }
}

// A fall is a reset and the new value is the sale: 60000 < 100000 and 2000 < 4000. The periodic
// counters grow instead: 960000 - 900000 = 60000 and 38000 - 36000 = 2000.
TEST(SalesRule, EachCounterOnItsOwnAndThePriceDoesNotMatter) {
    HistoryFixture history("counters");
    auto store = history.open();
    Reading first = makeReading({"2026-03-01 20:00:00", {}, "Kasa 1", 0});
    first.records.push_back({3, "Pieczywo", 0, 25000, {100000, 4000, 900000, 36000}});
    Reading second = makeReading({"2026-03-02 20:00:00", {}, "Kasa 1", 0});
    // Daily counters reset by the daily report; the periodic ones grew on.
    second.records.push_back({3, "Chleb", 0, 30000, {60000, 2000, 960000, 38000}});
    store->addReading(first);
    store->addReading(second);
    const PeriodReport report = computeReport(*store, {"Kasa 1", 0, "2026-03-02", "2026-03-02"});
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0].sales, (Counters{60000, 2000, 60000, 2000}));
    // Name and price come from the later reading, even though the price changed between readings.
    EXPECT_EQ(report.rows[0].name, "Chleb");
    EXPECT_EQ(report.rows[0].price, 30000);
}

} // namespace
} // namespace zelny::test
