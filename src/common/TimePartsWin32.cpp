/*
 * Splits a moment into calendar parts with the Windows CRT calls localtime_s and gmtime_s, whose
 * argument order is the reverse of POSIX.
 */
#include "common/TimeParts.h"

namespace zelny {

std::tm localTimeOf(std::time_t moment) {
    std::tm parts{};
    localtime_s(&parts, &moment);
    return parts;
}

std::tm utcTimeOf(std::time_t moment) {
    std::tm parts{};
    gmtime_s(&parts, &moment);
    return parts;
}

} // namespace zelny
