#pragma once
// A moment split into calendar parts, in local time or in UTC; the
// thread-safe calls differ per platform (TimePartsPosix.cpp, TimePartsWin32.cpp).
#include <ctime>

namespace zelny {

std::tm localTimeOf(std::time_t moment);
std::tm utcTimeOf(std::time_t moment);

} // namespace zelny
