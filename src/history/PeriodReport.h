#pragma once
// The sales of a register's table over a range of days, made from the
// stored readings by the rule of SalesRule.h: per record (sortable, with
// totals), per day for the chart, and as a sheet for the export.
#include "exchange/Sheet.h"
#include "history/HistoryStore.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace zelny {

struct ReportQuery {
    std::string registerKey;
    int table = 1;
    std::string fromDay; // "RRRR-MM-DD", both ends included
    std::string toDay;
};

struct ReportRow {
    int number = 0;
    // As the last reading of the period that holds the record has them.
    std::string name;
    int group = 0;
    std::int64_t price = 0;
    Counters sales{};
};

struct PeriodReport {
    std::vector<ReportRow> rows; // by number: every record the period's readings hold
    Counters totals{};
    // Per day with a reading ("RRRR-MM-DD"): the whole table's sales...
    std::map<std::string, Counters> byDay;
    // ...and each chosen record's.
    std::map<int, std::map<std::string, Counters>> byRecordDay;
    int readings = 0; // readings taken in the period
};

// A range whose days are not "RRRR-MM-DD" or whose end comes before its
// start raises EZelnyError.
void checkReportRange(const std::string& fromDay, const std::string& toDay);

// chosen: the records whose sales per day are wanted (byRecordDay).
PeriodReport computeReport(HistoryStore& store, const ReportQuery& query, const std::set<int>& chosen = {});

// Keeps the n rows that sold most (value, for deposits the issue value;
// ties by number), best first; the totals stay those of the whole table.
void keepTopRows(PeriodReport& report, int n);

enum class SeriesStep { Day, Week, Month };
struct SeriesPoint {
    std::string label; // "2026-03-14", the week's Monday "2026-03-09", "2026-03"
    std::int64_t value = 0;
};
// A counter slot of byDay or of a record's days per day, week (Monday to
// Sunday) or month, in time order.
std::vector<SeriesPoint> salesSeries(const std::map<std::string, Counters>& days, SeriesStep step, int slot = 0);

// Numer, Nazwa, Wartość, Ilość; for deposits Numer, Wartość wyd., Ilość wyd.,
// Wartość zwr., Ilość zwr.
Sheet reportSheet(const PeriodReport& report, int table);

} // namespace zelny
