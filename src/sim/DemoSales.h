// A shop to show: random sales counters for the register's reports, and the
// goods of a register that starts empty.
#pragma once

#include "sim/RegisterMemory.h"

#include <random>

namespace zelny::sim {

// Fills the counter groups (I, J) of every record: quantities of whole pieces
// and values at the record's price; a group's periodic counters (J) hold at
// least its daily ones (I).
void fillDemoSales(RegisterMemory& memory, std::mt19937& random);

// A small shop's groups, codes and (when the model keeps them) deposits, for
// a register that holds nothing yet; counters at zero.
void fillDemoStock(RegisterMemory& memory);

} // namespace zelny::sim
