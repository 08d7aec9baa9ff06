// The period report's shapes: the CSV sheet, the top rows, the chart series;
// and a register table turned into a reading.
#include "common/Errors.h"
#include "data/TDM.h"
#include "exchange/CsvWriter.h"
#include "history/HistoryArchive.h"
#include "history/PeriodReport.h"
#include "HistoryFixture.h"

#include <gtest/gtest.h>

namespace zelny::test {
namespace {

// Values are in ten-thousandths and quantities in thousandths, so 125000 is printed as 12,50 and
// 3500 as 3,500.
PeriodReport sampleReport() {
    PeriodReport r;
    r.rows = {{5, "Mleko; 2%", 2, 35000, {125000, 3500, 0, 0}},
              {7, "Chleb", 1, 40000, {400000, 10000, 0, 0}},
              {9, "Bułka", 1, 5000, {125000, 25000, 0, 0}}};
    // Sunday 1 March falls in the week starting Monday 23 February; 2 and 8 March share the week
    // starting 2 March; 1 April falls in the week starting 30 March.
    r.byDay = {{"2026-03-01", {100, 0, 0, 0}},  // a Sunday
               {"2026-03-02", {200, 0, 0, 0}},  // Monday
               {"2026-03-08", {300, 0, 0, 0}},  // Sunday
               {"2026-04-01", {400, 0, 0, 0}}};
    return r;
}

TEST(PeriodReport, CsvSheetInTheSpreadsheetDialect) {
    const PeriodReport report = sampleReport();
    // The sheet starts with a UTF-8 BOM, separates fields with semicolons, ends lines with CRLF,
    // uses decimal commas, and quotes the name that contains a semicolon; group and price are left
    // out.
    EXPECT_EQ(writeCsv(reportSheet(report, 1)), "\xEF\xBB\xBF"
                                                "Numer;Nazwa;Wartość;Ilość\r\n"
                                                "5;\"Mleko; 2%\";12,50;3,500\r\n"
                                                "7;Chleb;40,00;10,000\r\n"
                                                "9;Bułka;12,50;25,000\r\n");
    PeriodReport deposits;
    // The other table's sheet has no name column and prints all four counters: 10000 becomes 1,00,
    // 2000 becomes 2,000, 5000 becomes 0,50 and 1000 becomes 1,000.
    deposits.rows = {{2, "", 0, 5000, {10000, 2000, 5000, 1000}}};
    EXPECT_EQ(writeCsv(reportSheet(deposits, 2)), "\xEF\xBB\xBF"
                                                  "Numer;Wartość wyd.;Ilość wyd.;Wartość zwr.;Ilość zwr.\r\n"
                                                  "2;1,00;2,000;0,50;1,000\r\n");
}

TEST(PeriodReport, TopRowsByValueThenNumber) {
    PeriodReport report = sampleReport();
    // The values are 400000, 125000 and 125000, so 7 comes first and the tie between 5 and 9 goes
    // to the lower number.
    keepTopRows(report, 2);
    ASSERT_EQ(report.rows.size(), 2u);
    EXPECT_EQ(report.rows[0].number, 7);
    EXPECT_EQ(report.rows[1].number, 5); // ties with 9, the lower number first
}

TEST(PeriodReport, SeriesPerDayWeekAndMonth) {
    const PeriodReport report = sampleReport();
    const auto labels = [](const std::vector<SeriesPoint>& s) {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const auto& p : s)
            out.emplace_back(p.label, p.value);
        return out;
    };
    using L = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(labels(salesSeries(report.byDay, SeriesStep::Day)),
              (L{{"2026-03-01", 100}, {"2026-03-02", 200}, {"2026-03-08", 300}, {"2026-04-01", 400}}));
    // Week sums by Monday: 100 for the week of 23 February, 200 + 300 = 500 for the week of 2
    // March, 400 for the week of 30 March; month sums are 600 and 400.
    EXPECT_EQ(labels(salesSeries(report.byDay, SeriesStep::Week)),
              (L{{"2026-02-23", 100}, {"2026-03-02", 500}, {"2026-03-30", 400}}));
    EXPECT_EQ(labels(salesSeries(report.byDay, SeriesStep::Month)), (L{{"2026-03", 600}, {"2026-04", 400}}));
}

TEST(PeriodReport, RefusesABadRange) {
    // The range is rejected for a day that does not exist, a month that is not zero-padded, or an
    // end that comes before the start.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"2026-02-30", "2026-03-01"}, {"2026-3-1", "2026-03-01"}, {"2026-03-02", "2026-03-01"}}) {
        SCOPED_TRACE(from + " " + to);
        EXPECT_THROW(checkReportRange(from, to), EZelnyError);
    }
    // A single-day range on a leap day is accepted.
    EXPECT_NO_THROW(checkReportRange("2024-02-29", "2024-02-29"));
}

TEST(PeriodReport, DailySalesOfTheTableAndOfChosenRecords) {
    HistoryFixture history("chosen");
    auto store = history.open();
    store->addReading(makeReading({"2026-03-01 20:00:00", {{5, 100}, {6, 1000}}}));
    store->addReading(makeReading({"2026-03-02 20:00:00", {{5, 150}, {6, 1700}}}));
    // Only record 5 is chosen, so byRecordDay holds just that record: 100 in full on the first day
    // and 150 - 100 = 50 on the second.
    const auto report = computeReport(*store, {"Kasa 1", 1, "2026-03-01", "2026-03-02"}, {5});
    ASSERT_EQ(report.byRecordDay.size(), 1u);
    EXPECT_EQ(report.byRecordDay.at(5).at("2026-03-01")[0], 100);
    EXPECT_EQ(report.byRecordDay.at(5).at("2026-03-02")[0], 50);
    // byDay still covers the whole table: 50 + (1700 - 1000) = 750 on the second day; the total is
    // 100 + 50 + 1000 + 700 = 1850.
    EXPECT_EQ(report.byDay.at("2026-03-02")[0], 750);
    EXPECT_EQ(report.totals[0], 1850);
}

TEST(PeriodReport, NamesFromTheLastReadingHoldingTheRecord) {
    HistoryFixture history("names");
    auto store = history.open();
    Reading first = makeReading({"2026-03-01 20:00:00", {{5, 100}, {6, 200}}});
    first.records[1].name = "Stara nazwa";
    // Record 5 is missing from the second reading, so its name comes from the first; record 6
    // takes its name and price from the later reading.
    Reading second = makeReading({"2026-03-02 20:00:00", {{6, 300}}}); // 5 deleted
    second.records[0].name = "Nowa nazwa";
    second.records[0].price = 77;
    store->addReading(first);
    store->addReading(second);
    const auto report = computeReport(*store, {"Kasa 1", 1, "2026-03-01", "2026-03-02"});
    ASSERT_EQ(report.rows.size(), 2u);
    EXPECT_EQ(report.rows[0].name, "Kod 5");
    EXPECT_EQ(report.rows[1].name, "Nowa nazwa");
    EXPECT_EQ(report.rows[1].price, 77);
    // Record 6 sold 200 in full on the first day and 100 more on the second.
    EXPECT_EQ(report.rows[1].sales[0], 300);
}

TEST(HistoryArchive, RegisterTableBecomesAReading) {
    ModelProfile profile;
    TDM dm(profile);
    // One row in the register-codes table: price 4.99, value 24.95 and quantity 5, set through the
    // table's typed setters.
    Table& codes = dm.MDKodyWKasie;
    {
        PendingAppend r(codes);
        codes.setInteger("Numer", 17);
        codes.setString("Nazwa", "Sok jabłkowy");
        codes.setInteger("Grupa", 3);
        codes.setCurrency("Cena", Currency::fromDouble(4.99));
        codes.setCurrency("LDW", Currency::fromDouble(24.95));
        codes.setFloat("LDI", 5.0);
        r.post();
    }
    HistoryFixture history("archive");
    HistoryArchive archive(history.path, [] { return RegisterIdentity{"", "/dev/ttyUSB0", 1, "ER-A277P"}; });
    // countersRead stores the table as a reading for table 1, timed at the moment of the call, so
    // the day is taken back from the listing.
    archive.countersRead(1, codes);
    auto store = history.open();
    // With an empty name, the register key is built from port, register number and model.
    const auto list = store->listReadings("/dev/ttyUSB0, kasa 1, ER-A277P");
    ASSERT_EQ(list.size(), 1u);
    const std::string day = list[0].takenLocal.substr(0, 10);
    const auto report = computeReport(*store, {list[0].registerKey, 1, day, day});
    ASSERT_EQ(report.rows.size(), 1u);
    const ReportRow& row = report.rows[0];
    EXPECT_EQ(row.number, 17);
    EXPECT_EQ(row.name, "Sok jabłkowy");
    EXPECT_EQ(row.group, 3);
    // 4.99 becomes 49900 ten-thousandths, 24.95 becomes 249500 and the quantity 5 becomes 5000
    // thousandths.
    EXPECT_EQ(row.price, 49900);
    EXPECT_EQ(row.sales, (Counters{249500, 5000, 0, 0}));
}

} // namespace
} // namespace zelny::test
