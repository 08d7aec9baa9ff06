#pragma once
// CSV as Polish spreadsheet programs open it with a double click: UTF-8
// with a byte order mark, ";" between values, a decimal comma, CR LF line
// ends, and quotes around a value only where it needs them.
#include "exchange/Sheet.h"

#include <string>
#include <string_view>

namespace zelny {

std::string writeCsv(const Sheet& sheet);

// A plain number ("1234.5") with at least the given decimals and the given
// separator ("1234,50").
std::string paddedNumber(std::string_view plain, int decimals, char separator);

} // namespace zelny
