#pragma once
// The user's decimal separator and money format, from the system locale.
#include "common/Format.h"

namespace zelny {

NumberFormat systemNumberFormat();

} // namespace zelny
