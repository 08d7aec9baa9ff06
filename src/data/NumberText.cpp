/*
 * Reads numbers typed by the user or stored in files, with the same result whatever the locale.
 * splitNumber checks the shape of the text and returns its sign, whole part, fraction and exponent
 * as views into that text. parseReal rebuilds those parts as a plain "." number for
 * std::from_chars. parseCurrency builds the four-place fixed value digit by digit, and goes
 * through parseReal only when there is an exponent. parseInteger trims blanks, deals with a
 * leading "+", and leaves the rest to std::from_chars.
 */
#include "data/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zelny {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Splits "[sign]digits[sep digits][e[sign]digits]"; false when the text has
// another shape. At least one digit is needed before or after the separator.
struct NumberParts {
    bool negative = false;
    std::string_view whole, fraction, exponent;
};

// Walks the text once with index i. The parts are views into s, so s must outlive p. Example:
// "-1,5e3" gives negative, whole "1", fraction "5" and exponent "3". "5." gives whole "5" and an
// empty fraction; ".5" gives an empty whole and fraction "5". Both "." and "" fail.
bool splitNumber(std::string_view s, NumberParts& p) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) p.negative = s[i++] == '-';
    const std::size_t w = i;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    p.whole = s.substr(w, i - w);
    if (i < s.size() && (s[i] == ',' || s[i] == '.')) {
        const std::size_t f = ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        p.fraction = s.substr(f, i - f);
    }
    if (p.whole.empty() && p.fraction.empty()) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // p.exponent starts at e, so it keeps its own sign: "2e-3" gives exponent "-3".
        const std::size_t e = ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const std::size_t d = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        // An "e" with no digits after it, as in "1e" or "1e+", is refused.
        if (i == d) return false;
        p.exponent = s.substr(e, i - e);
    }
    // Any character left over fails the shape check, such as the second separator in "1.2.3".
    return i == s.size();
}

} // namespace

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trimBlanks(text);
    // std::from_chars takes a "-" but not a "+", so a leading plus is stripped here. After
    // stripping, "+-5" would read as -5, so it is refused explicitly.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int64_t v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // A value outside int64 fails with result_out_of_range. Trailing text, as in "12a", leaves
    // res.ptr short of the end.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view text) {
    text = trimBlanks(text);
    NumberParts p;
    if (!splitNumber(text, p)) return std::nullopt;
    // std::from_chars needs "." and a digit before it, so ",5" is rebuilt as "0.5".
    std::string plain(p.negative ? "-" : "");
    plain.append(p.whole.empty() ? "0" : p.whole);
    if (!p.fraction.empty()) plain.append(".").append(p.fraction);
    if (!p.exponent.empty()) plain.append("e").append(p.exponent);
    double v = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    // A text such as "1e999" is refused, not stored as infinity.
    if (res.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<Currency> parseCurrency(std::string_view text) {
    text = trimBlanks(text);
    NumberParts p;
    if (!splitNumber(text, p)) return std::nullopt;
    // With an exponent, the value goes through double and fromDouble. Magnitudes from 9.2e14 up
    // are refused before they are scaled.
    if (!p.exponent.empty()) {
        const auto v = parseReal(text);
        if (!v || std::fabs(*v) >= 9.2e14) return std::nullopt;
        return Currency::fromDouble(*v);
    }
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 10;
    std::int64_t units = 0;
    // Whole digits are added one at a time, with an overflow refusal before each step.
    for (char c : p.whole) {
        if (units > limit / 10) return std::nullopt;
        units = units * 10 + (c - '0');
    }
    if (units > limit / Currency::scale) return std::nullopt;
    units *= Currency::scale;
    // place is the weight of the next fraction digit. With four places, "1,23456" gives 1·scale +
    // 2345, and the fifth digit 6 rounds that up by one unit.
    std::int64_t place = Currency::scale / 10;
    for (std::size_t i = 0; i < p.fraction.size(); ++i) {
        const int d = p.fraction[i] - '0';
        if (place > 0) {
            units += d * place;
            place /= 10;
        } else {
            if (d >= 5) ++units; // the first digit beyond four places rounds
            break;
        }
    }
    // The sign is applied last, so rounding is by magnitude: "-0,00005" becomes -1 unit.
    return Currency{p.negative ? -units : units};
}

Currency Currency::fromDouble(double v) {
    // std::llround rounds halves away from zero.
    return Currency{std::llround(v * scale)};
}

} // namespace zelny
