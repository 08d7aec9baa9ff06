#pragma once
// Numbers typed by the user or read from files. A decimal place may be
// written with "," or "." whatever the locale, so that a file written on one
// machine reads on another. Surrounding blanks are ignored.
#include "data/Value.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelny {

std::string_view trimBlanks(std::string_view text);

// An optionally signed decimal integer.
std::optional<std::int64_t> parseInteger(std::string_view text);

// A decimal number, optionally with an exponent ("1,5", "-2.25", "1E3").
std::optional<double> parseReal(std::string_view text);

// A decimal number kept exactly to four places (further places rounded).
std::optional<Currency> parseCurrency(std::string_view text);

} // namespace zelny
