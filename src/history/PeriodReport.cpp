/*
 * Builds a period's sales report by walking the stored readings. ReportBuilder receives each
 * reading, its records' counters and then the records' details, and turns counters into sales
 * through SalesSequence. It sums those sales per record, per day and, for the chosen records, per
 * record and day. computeReport checks the range, runs the walk and sorts the rows. keepTopRows,
 * salesSeries and reportSheet then reshape the finished report for the list, the chart and the
 * export.
 */
#include "history/PeriodReport.h"

#include "common/Errors.h"
#include "common/Format.h"
#include "exchange/SpreadsheetExport.h"
#include "history/SalesRule.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <optional>
#include <unordered_map>

namespace zelny {

namespace {

// "RRRR-MM-DD" as a calendar date; none when it is not one.
std::optional<std::chrono::year_month_day> dateOf(const std::string& day) {
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // The size and the count of three together reject stray text: "26-3-14abc" fills tail with
    // 'a', sscanf returns 4, and the day is refused.
    if (day.size() != 10 || std::sscanf(day.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    // ok() rejects days that do not exist, such as 2026-02-30, and months outside 1 to 12.
    if (!date.ok()) return std::nullopt;
    return date;
}

// The Monday of the week a day lies in.
std::string mondayOf(const std::string& day) {
    // The day must be a valid date, because the optional is dereferenced without a check.
    const std::chrono::sys_days date{*dateOf(day)};
    // c_encoding counts Sunday as 0, and adding 6 modulo 7 counts from Monday instead. Saturday
    // 2026-03-14 gives 5, so the label is 2026-03-09.
    const unsigned sinceMonday = (std::chrono::weekday(date).c_encoding() + 6) % 7;
    const std::chrono::year_month_day monday{date - std::chrono::days(sinceMonday)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(monday.year()),
                  static_cast<unsigned>(monday.month()), static_cast<unsigned>(monday.day()));
    return text;
}

class ReportBuilder : public ReadingConsumer {
public:
    ReportBuilder(PeriodReport& report, const std::set<int>& chosen) : report_(report), chosen_(chosen) {}

    void reading(const ReadingSummary& reading, bool inPeriod) override {
        // The sequence sees every reading, including the one before the period, so the first
        // reading inside is compared with the counters just before it.
        sequence_.beginReading();
        inPeriod_ = inPeriod;
        if (!inPeriod) return;
        ++report_.readings;
        dayText_ = reading.takenLocal.substr(0, 10);
        // The pointer into byDay's node stays valid while later days are added, because std::map
        // does not move its nodes.
        day_ = &report_.byDay[dayText_];
    }

    void record(int number, const Counters& counters) override {
        // Sales are computed even outside the period, so that the sequence keeps its previous
        // counters.
        const Counters sales = sequence_.record(number, counters);
        if (!inPeriod_) return;
        // Rows are appended in first-seen order, and rowOf_ maps a number to its index. details
        // runs before computeReport sorts the rows, so these indices are still correct when it
        // looks them up.
        auto [it, added] = rowOf_.try_emplace(number, report_.rows.size());
        if (added) report_.rows.push_back(ReportRow{number, {}, 0, 0, {}});
        ReportRow& row = report_.rows[it->second];
        for (std::size_t i = 0; i < sales.size(); ++i) {
            row.sales[i] += sales[i];
            report_.totals[i] += sales[i];
            (*day_)[i] += sales[i];
        }
        if (!chosen_.empty() && chosen_.count(number)) {
            Counters& day = report_.byRecordDay[number][dayText_];
            for (std::size_t i = 0; i < sales.size(); ++i)
                day[i] += sales[i];
        }
    }

    void details(const RecordView& r) override {
        const auto it = rowOf_.find(r.number);
        // A record held only by the reading before the period has no row and gets no details.
        if (it == rowOf_.end()) return;
        ReportRow& row = report_.rows[it->second];
        // The view's name is only valid during the call, so it is copied.
        row.name.assign(r.name);
        row.group = r.group;
        row.price = r.price;
    }

private:
    PeriodReport& report_;
    const std::set<int>& chosen_;
    SalesSequence sequence_;
    std::unordered_map<int, std::size_t> rowOf_;
    bool inPeriod_ = false;
    std::string dayText_;
    Counters* day_ = nullptr;
};

SheetCell money(std::int64_t units) {
    // Currency units are ten-thousandths and quantities are thousandths, which sets the divisors.
    return SheetCell::makeNumber(plainDecimal(units, 10000), 2);
}
SheetCell quantity(std::int64_t thousandths) {
    return SheetCell::makeNumber(plainDecimal(thousandths, 1000), 3);
}

} // namespace

void checkReportRange(const std::string& fromDay, const std::string& toDay) {
    for (const std::string* day : {&fromDay, &toDay})
        if (!dateOf(*day))
            throw EZelnyError(formatText("Niepoprawna data \"%s\": podaj ją jako RRRR-MM-DD.", {*day}));
    // Plain text comparison orders the days correctly, since both are valid zero-padded RRRR-MM-DD
    // dates.
    if (toDay < fromDay)
        throw EZelnyError(formatText("Koniec okresu (%s) poprzedza jego początek (%s).", {toDay, fromDay}));
}

PeriodReport computeReport(HistoryStore& store, const ReportQuery& query, const std::set<int>& chosen) {
    checkReportRange(query.fromDay, query.toDay);
    PeriodReport report;
    ReportBuilder builder(report, chosen);
    store.walkReadings(query.registerKey, query.table, query.fromDay, query.toDay, builder);
    std::sort(report.rows.begin(), report.rows.end(),
              [](const ReportRow& a, const ReportRow& b) { return a.number < b.number; });
    return report;
}

void keepTopRows(PeriodReport& report, int n) {
    std::stable_sort(report.rows.begin(), report.rows.end(), [](const ReportRow& a, const ReportRow& b) {
        // Rows are ordered by slot 0 descending, and equal values by ascending number. A negative
        // n keeps every row, and the totals are left untouched.
        return a.sales[0] != b.sales[0] ? a.sales[0] > b.sales[0] : a.number < b.number;
    });
    if (n >= 0 && report.rows.size() > static_cast<std::size_t>(n)) report.rows.resize(static_cast<std::size_t>(n));
}

std::vector<SeriesPoint> salesSeries(const std::map<std::string, Counters>& days, SeriesStep step, int slot) {
    std::vector<SeriesPoint> series;
    for (const auto& [day, sales] : days) {
        const std::string label = step == SeriesStep::Day    ? day
                                  : step == SeriesStep::Week ? mondayOf(day)
                                                             : day.substr(0, 7);
        // The map yields days in order, so equal labels are adjacent and one comparison with the
        // last point merges them. Days without a reading produce no point.
        if (series.empty() || series.back().label != label) series.push_back({label, 0});
        series.back().value += sales[static_cast<std::size_t>(slot)];
    }
    return series;
}

Sheet reportSheet(const PeriodReport& report, int table) {
    Sheet sheet;
    const bool deposits = table == 2;
    SheetRow header{1, {}};
    const std::vector<const char*> titles =
        deposits ? std::vector<const char*>{"Numer", "Wartość wyd.", "Ilość wyd.", "Wartość zwr.", "Ilość zwr."}
                 : std::vector<const char*>{"Numer", "Nazwa", "Wartość", "Ilość"};
    for (const char* t : titles)
        header.cells.push_back(SheetCell::makeText(t));
    sheet.push_back(std::move(header));
    for (const ReportRow& r : report.rows) {
        // The header is row 1, so the first record goes to row 2.
        SheetRow row{static_cast<int>(sheet.size()) + 1, {SheetCell::makeNumber(std::to_string(r.number), 0)}};
        if (deposits) {
            row.cells.insert(row.cells.end(), {money(r.sales[0]), quantity(r.sales[1]), money(r.sales[2]),
                                               quantity(r.sales[3])});
        } else {
            // For groups and codes only slots 0 and 1 are exported, so the periodic counters of
            // groups are left out.
            row.cells.insert(row.cells.end(), {SheetCell::makeText(r.name), money(r.sales[0]), quantity(r.sales[1])});
        }
        sheet.push_back(std::move(row));
    }
    return sheet;
}

} // namespace zelny
