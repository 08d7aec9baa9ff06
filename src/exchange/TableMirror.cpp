/*
 * Turns a mirror's recorded moment into a line for the person. describeMirror names the source and
 * the local time, then adds a rough age worked out from two UTC texts in the form utcNowText
 * produces; secondsOf parses them and daysFromCivil turns the date into days since 1970.
 */
#include "exchange/TableMirror.h"

#include "common/Format.h"

#include <chrono>
#include <cstdio>

namespace zelny {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Counting the year from March puts any leap day at its end, so January and February belong to
    // the previous year.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 *
    // 146097 (the days in 400 Gregorian years) + 135080 is 719468, so the result is 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Seconds of "RRRR-MM-DDTGG:MM:SSZ"; nothing for another text.
std::optional<long long> secondsOf(const std::string& utc) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The length test refuses any other form, such as one with a zone offset or fractional
    // seconds.
    if (utc.size() != 20 ||
        std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &y, &mo, &d, &h, &mi, &s) != 6)
        return std::nullopt;
    return daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 +
           mi * 60 + s;
}

std::string ageText(long long seconds) {
    // Hours are shown up to just under two days, so 7200 seconds read "2 godz. temu" and 47 hours
    // read "47 godz. temu"; from 172800 seconds on it is whole days, truncated.
    if (seconds < 60) return "przed chwilą";
    if (seconds < 3600) return formatText("%d min temu", {seconds / 60});
    if (seconds < 2 * 86400) return formatText("%d godz. temu", {seconds / 3600});
    return formatText("%d dni temu", {seconds / 86400});
}

} // namespace

std::string describeMirror(const MirrorState& state, const std::string& nowUtc) {
    std::string text = state.source == MirrorSource::Read ? "stan kasy z odczytu " : "stan kasy z wysłania ";
    text += state.learntLocal;
    const auto then = secondsOf(state.learntUtc), now = secondsOf(nowUtc);
    // A clock set back shows no age rather than a negative one.
    if (then && now && *now >= *then) text += " (" + ageText(*now - *then) + ")";
    return text;
}

std::string utcNowText() {
    using namespace std::chrono;
    // Flooring to seconds first keeps fractions out of the day split, and the time of day is the
    // floored moment minus the start of its day.
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss clock{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

} // namespace zelny
