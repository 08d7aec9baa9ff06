/*
 * Implements the program's printf-like notation. formatText walks the format once and reads flags,
 * width and precision after each %. It then takes the next argument, renders it through fixed,
 * shortestNumber or moneyText, and aligns the result with pad. Arguments are used in order; once
 * they run out, an empty text argument is used, which reads as 0 or "". Separators come from the
 * NumberFormat passed in, never from the global locale.
 */
#include "common/Format.h"

#include "common/Cp1250.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zelny {
namespace {

// Non-finite values, and any to_chars failure, fall back to snprintf. The dot is then swapped for
// the separator, so 1234.5 with precision 2 and ',' gives "1234,50".
std::string fixed(double value, int precision, char separator) {
    char buf[400];
    std::string s;
    // to_chars rounds exactly as printf does, without its cost.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    if (res.ec == std::errc() && std::isfinite(value)) {
        s.assign(buf, res.ptr);
    } else {
        std::snprintf(buf, sizeof buf, "%.*f", precision, value);
        s = buf;
    }
    if (separator != '.')
        for (char& c : s)
            if (c == '.') c = separator;
    return s;
}

std::string groupThousands(const std::string& digits, const std::string& separator) {
    if (separator.empty() || digits.size() <= 3) return digits;
    std::string out;
    // lead is the size of the first, short group. "1234567" has lead 1, so separators go before
    // indexes 1 and 4, giving "1 234 567". With lead 0 the first group is a full three digits.
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - lead) % 3 == 0 && i >= lead) out += separator;
        out += digits[i];
    }
    return out;
}

std::string pad(const std::string& s, int width, bool left, char fill, WidthUnit unit) {
    const std::size_t len = unit == WidthUnit::Bytes ? s.size() : utf8Length(s);
    if (width <= 0 || len >= static_cast<std::size_t>(width)) return s;
    const std::string padding(static_cast<std::size_t>(width) - len, fill);
    // Left alignment always pads with spaces, whatever the fill character.
    if (left) return s + std::string(padding.size(), ' ');
    // Zero fill goes after a sign: "-5" at width 4 becomes "-005".
    if (fill == '0' && !s.empty() && (s[0] == '-' || s[0] == '+')) return s[0] + padding + s.substr(1);
    return padding + s;
}

} // namespace

int pluralForm(long long count) {
    // 22 has ones 2 and tens 22, so it takes form 1. 12 and 112 have tens 12, so they take form 2.
    // Negative counts always take form 2.
    const long long tens = count % 100, ones = count % 10;
    if (count == 1) return 0;
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) return 1;
    return 2;
}

std::string shortestNumber(double value, char decimalSeparator) {
    // Zero, including -0.0, returns "0" early. Without a precision, to_chars gives the shortest
    // text that reads back to the same double.
    if (value == 0) return "0";
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (decimalSeparator != '.')
        for (char& c : s)
            if (c == '.') c = decimalSeparator;
    return s;
}

std::string moneyText(double value, const NumberFormat& numbers) {
    // A minus appears only when the amount rounds to a non-zero cent, so -0.004 prints as 0.00
    // with no sign.
    const bool negative = value < 0 && std::llround(std::fabs(value) * 100) != 0;
    const std::string body = fixed(std::fabs(value), 2, '.');
    const auto dot = body.find('.');
    // 1234.5 gives the body "1234.50". Under NumberFormat::polish() the integer part is grouped
    // with a no-break space and joined with ",50", giving "1 234,50 zł".
    std::string text = groupThousands(body.substr(0, dot), numbers.thousandsSeparator);
    text += numbers.decimalSeparator;
    text += body.substr(dot + 1);
    if (negative) text = "-" + text;
    if (numbers.currencySymbol.empty()) return text;
    const std::string gap = numbers.spaceBeforeSymbol ? " " : "";
    return numbers.symbolBefore ? numbers.currencySymbol + gap + text : text + gap + numbers.currencySymbol;
}

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args, const NumberFormat& numbers,
                       WidthUnit unit) {
    std::string out;
    auto next = args.begin();
    const FormatArg empty("");
    auto take = [&]() -> const FormatArg& { return next == args.end() ? empty : *next++; };

    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // %% is handled before any flags are read, so it never uses up an argument.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool left = false;
        char fill = ' ';
        while (j < format.size() && (format[j] == '-' || format[j] == '0')) {
            if (format[j] == '-') left = true;
            else fill = '0';
            ++j;
        }
        int width = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') width = width * 10 + (format[j++] - '0');
        int precision = -1;
        if (j < format.size() && format[j] == '.') {
            precision = 0;
            ++j;
            while (j < format.size() && format[j] >= '0' && format[j] <= '9')
                precision = precision * 10 + (format[j++] - '0');
        }
        if (j >= format.size()) { // a lone "%" at the end stays as it is
            out.append(format.substr(i));
            break;
        }
        const char conv = format[j];
        std::string piece;
        switch (conv) {
        case 'd': {
            const long long v = take().integer();
            // The magnitude is computed in unsigned arithmetic, so negating the most negative long
            // long cannot overflow.
            std::string digits = std::to_string(v < 0 ? -(v + 1) + 1ULL : static_cast<unsigned long long>(v));
            if (precision > 0 && digits.size() < static_cast<std::size_t>(precision))
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            piece = (v < 0 ? "-" : "") + digits;
            break;
        }
        case 'x': {
            char buf[32];
            // Negative values print as their 64-bit two's-complement pattern.
            std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(take().integer()));
            piece = buf;
            if (precision > 0 && piece.size() < static_cast<std::size_t>(precision))
                piece.insert(0, static_cast<std::size_t>(precision) - piece.size(), '0');
            break;
        }
        case 'f':
            piece = fixed(take().real(), precision < 0 ? 2 : precision, numbers.decimalSeparator);
            break;
        case 'g':
            piece = shortestNumber(take().real(), numbers.decimalSeparator);
            break;
        case 'm':
            piece = moneyText(take().real(), numbers);
            break;
        case 's': {
            const FormatArg& a = take();
            // A number given to %s prints as an integer; a real is truncated through integer().
            piece = a.kind() == FormatArg::Kind::Text ? a.text() : std::to_string(a.integer());
            if (precision >= 0)
                piece = unit == WidthUnit::Bytes ? piece.substr(0, static_cast<std::size_t>(precision))
                                                 : utf8Left(piece, static_cast<std::size_t>(precision));
            // Text ignores the "0" flag and is always padded with spaces.
            fill = ' ';
            break;
        }
        default: // not a conversion of ours: copy it unchanged
            // An unknown conversion is copied with its flags and width and takes no argument, so
            // "%5q" stays "%5q".
            out.append(format.substr(i, j - i + 1));
            i = j;
            continue;
        }
        // Width counts characters or bytes according to unit: "%-5d|" with 42 gives "42   |".
        out += pad(piece, width, left, fill, unit);
        i = j;
    }
    return out;
}

} // namespace zelny
