/*
 * Splits a moment into local or UTC calendar parts with the reentrant POSIX calls localtime_r and
 * gmtime_r.
 */
#include "common/TimeParts.h"

namespace zelny {

std::tm localTimeOf(std::time_t moment) {
    std::tm parts{};
    localtime_r(&moment, &parts);
    return parts;
}

std::tm utcTimeOf(std::time_t moment) {
    std::tm parts{};
    gmtime_r(&moment, &parts);
    return parts;
}

} // namespace zelny
