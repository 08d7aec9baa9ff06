/*
 * Builds the time stamps and register keys the history stores. A moment becomes a UTC text and a
 * local text, taken either now or from a local date and clock after checking that the date exists.
 */
#include "history/Reading.h"

#include "common/Errors.h"
#include "common/Format.h"
#include "common/TimeParts.h"

#include <cstdio>
#include <ctime>

namespace zelny {

namespace {

std::string formatTm(const std::tm& t, const char* pattern) {
    char text[32];
    // strftime returns 0 when the text does not fit in 32 characters, which gives an empty string.
    const std::size_t n = std::strftime(text, sizeof text, pattern, &t);
    return std::string(text, n);
}

ReadingTime timeOf(std::time_t moment) {
    const std::tm utc = utcTimeOf(moment), local = localTimeOf(moment);
    return {formatTm(utc, "%Y-%m-%dT%H:%M:%SZ"), formatTm(local, "%Y-%m-%d %H:%M:%S")};
}

} // namespace

std::string RegisterIdentity::key() const {
    // With no name, port "COM1", number 1 and no model give "COM1, kasa 1".
    if (!name.empty()) return name;
    return port + ", kasa " + std::to_string(number) + (model.empty() ? "" : ", " + model);
}

ReadingTime readingTimeNow() {
    return timeOf(std::time(nullptr));
}

ReadingTime readingTimeAt(const std::string& localDate, const std::string& localClock) {
    std::tm t{};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // The date needs exactly three fields and ten characters. A clock with fewer than three fields
    // is refused as well.
    const bool parsed = localDate.size() == 10 &&
                        std::sscanf(localDate.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) == 3 &&
                        std::sscanf(localClock.c_str(), "%2d:%2d:%2d", &h, &mi, &s) == 3;
    if (parsed) {
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        // A value of -1 lets mktime decide whether daylight saving time applies.
        t.tm_isdst = -1;
    }
    std::tm check = t;
    // Unparsed input skips mktime and reaches the same error as a date that does not exist.
    const std::time_t moment = parsed ? std::mktime(&check) : std::time_t(-1);
    // mktime normalises 2026-02-30 into March: such a date was not a date.
    if (moment == std::time_t(-1) || check.tm_year != t.tm_year || check.tm_mon != t.tm_mon ||
        check.tm_mday != t.tm_mday)
        throw EZelnyError(formatText("Niepoprawna data \"%s\": podaj ją jako RRRR-MM-DD.", {localDate}));
    ReadingTime time = timeOf(moment);
    time.local = localDate + " " + localClock; // as given, also in an hour the clock repeats
    return time;
}

const char* historyTableName(int table) {
    static const char* const names[] = {"grupy", "kody", "kaucje"};
    // Any index outside 0 to 2 gives "?".
    return table >= 0 && table < 3 ? names[table] : "?";
}

} // namespace zelny
