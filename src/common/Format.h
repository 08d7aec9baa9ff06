#pragma once
// The program's one notation for message and line formats:
//   %d decimal, %s text, %x upper-case hexadecimal, %f fixed point (2 decimals
//   unless a precision is given), %g a number in its shortest exact decimal
//   form without an exponent, %m an amount as money, %% a percent sign.
// A width right-aligns, "-" left-aligns, "0" pads numbers with zeros; for %d
// and %x a precision is the minimum number of digits. Widths count characters
// of UTF-8 text (or bytes, for the engine's single-byte texts).
#include <initializer_list>
#include <string>
#include <string_view>

namespace zelny {

// Decimal separator and money format of the user's locale. The core never
// reads global locale state: callers hand this in.
struct NumberFormat {
    char decimalSeparator = '.';
    std::string thousandsSeparator;   // used by %m only
    std::string currencySymbol;       // used by %m only
    bool symbolBefore = false;        // "zł 5,00" instead of "5,00 zł"
    bool spaceBeforeSymbol = true;

    static NumberFormat plain() { return {}; }
    static NumberFormat polish() { return {',', "\u00A0", "zł", false, true}; }
    static NumberFormat withDecimal(char sep) {
        NumberFormat nf;
        nf.decimalSeparator = sep;
        return nf;
    }
};

class FormatArg {
public:
    enum class Kind { Integer, Real, Text };

    FormatArg(int v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(long v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(long long v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Integer), integer_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Integer), integer_(static_cast<long long>(v)) {}
    FormatArg(unsigned long long v) : kind_(Kind::Integer), integer_(static_cast<long long>(v)) {}
    FormatArg(double v) : kind_(Kind::Real), real_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), text_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}

    Kind kind() const { return kind_; }
    long long integer() const { return kind_ == Kind::Real ? static_cast<long long>(real_) : integer_; }
    double real() const { return kind_ == Kind::Integer ? static_cast<double>(integer_) : real_; }
    const std::string& text() const { return text_; }

private:
    Kind kind_;
    long long integer_ = 0;
    double real_ = 0;
    std::string text_;
};

enum class WidthUnit { Utf8Characters, Bytes };

std::string formatText(std::string_view format, std::initializer_list<FormatArg> args,
                       const NumberFormat& numbers = NumberFormat::plain(),
                       WidthUnit unit = WidthUnit::Utf8Characters);

// Which of the three Polish noun forms goes with a count: 0 for one
// ("1 kod"), 1 for the few ("3 kody", "22 kody"), 2 for the many ("5 kodów",
// "12 kodów", "0 kodów").
int pluralForm(long long count);

// A number in its shortest exact decimal form (9, -1, 1000000, 999999.99).
std::string shortestNumber(double value, char decimalSeparator = '.');

// An amount as money in the given format ("1 234,56 zł").
std::string moneyText(double value, const NumberFormat& numbers);

} // namespace zelny
