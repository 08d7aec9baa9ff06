#pragma once
// Field kinds and the values a table field holds.
#include <compare>
#include <cstdint>
#include <string>
#include <variant>

namespace zelny {

enum class FieldKind { SmallInt, Integer, String, Currency, Float };

// Money as a 64-bit fixed-point number with four decimal places.
struct Currency {
    static constexpr std::int64_t scale = 10000;
    std::int64_t units = 0; // value * 10000

    static Currency fromUnits(std::int64_t u) { return Currency{u}; }
    static Currency fromInteger(std::int64_t v) { return Currency{v * scale}; }
    // Rounds to the nearest ten-thousandth, halves away from zero.
    static Currency fromDouble(double v);
    double toDouble() const { return static_cast<double>(units) / scale; }
    // The amount rounded to whole hundredths on its exact value, halves away
    // from zero (2,675 gives 2,68 where the double 2.675 would print 2,67):
    // how documents, exchange files and reports write money.
    double toHundredths() const {
        const std::int64_t hundredths = (units + (units < 0 ? -50 : 50)) / 100;
        return static_cast<double>(hundredths) / 100;
    }

    friend auto operator<=>(const Currency&, const Currency&) = default;
};

// A field value. Null (monostate) is distinct from zero and from an empty
// text. Both integer kinds hold int64_t, a string holds UTF-8 text.
using Value = std::variant<std::monostate, std::int64_t, std::string, Currency, double>;

inline bool isNull(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

} // namespace zelny
