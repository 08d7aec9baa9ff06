// The sales history at its largest: archiving one reading of 3500 codes
// (goal: 50 ms at most), and a report over a year of daily readings of 3500
// codes, 1.28 million record rows (goal: 200 ms at most).
#include "history/HistoryStore.h"
#include "history/PeriodReport.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <unistd.h>

using namespace zelny;

namespace {

constexpr int kCodes = 3500;

std::string dayText(int dayOfYear) {
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mday = 1 + dayOfYear;
    t.tm_hour = 12;
    timegm(&t);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &t);
    return text;
}

// The reading of one evening: every code sold a little more, and the daily
// report resets the counters every seventh day.
Reading dailyReading(int day) {
    Reading r;
    const std::string date = dayText(day);
    r.takenLocal = date + " 21:00:00";
    r.takenUtc = date + "T20:00:00Z";
    r.source.name = "Sklep";
    r.table = 1;
    r.records.reserve(kCodes);
    for (int n = 1; n <= kCodes; ++n) {
        const std::int64_t pieces = (day % 7 + 1) * (n % 13 + 1);
        r.records.push_back({n, "Kod " + std::to_string(n), 1 + n % 30, 25000, {pieces * 25000, pieces * 1000, 0, 0}});
    }
    return r;
}

std::filesystem::path scratch(const char* name) {
    auto p = std::filesystem::temp_directory_path() / ("zelny-bench-" + std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

void BM_ArchiveReadingOf3500Codes(benchmark::State& state) {
    const auto folder = scratch("history-archive");
    auto store = openHistoryStore((folder / "historia.sqlite").string());
    const Reading reading = dailyReading(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(store->addReading(reading));
    store.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ArchiveReadingOf3500Codes)->Unit(benchmark::kMillisecond);

struct YearOfReadings {
    std::filesystem::path folder = scratch("history-year");
    std::unique_ptr<HistoryStore> store = openHistoryStore((folder / "historia.sqlite").string());

    YearOfReadings() {
        for (int day = 0; day < 365; ++day)
            store->addReading(dailyReading(day));
    }
    ~YearOfReadings() {
        store.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_YearReportOf3500Codes(benchmark::State& state) {
    static YearOfReadings year;
    std::size_t rows = 0;
    for (auto _ : state) {
        const PeriodReport report = computeReport(*year.store, {"Sklep", 1, "2025-01-01", "2025-12-31"});
        rows = report.rows.size();
        benchmark::DoNotOptimize(report.totals);
    }
    state.counters["records"] = static_cast<double>(rows);
}
BENCHMARK(BM_YearReportOf3500Codes)->Unit(benchmark::kMillisecond);

} // namespace
