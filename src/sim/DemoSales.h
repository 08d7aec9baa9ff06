// Random sales counters for showing the register's reports without a shop.
#pragma once

#include "sim/RegisterMemory.h"

#include <random>

namespace zelny::sim {

// Fills the counter groups (I, J) of every record: quantities of whole pieces
// and values at the record's price; a group's periodic counters (J) hold at
// least its daily ones (I).
void fillDemoSales(RegisterMemory& memory, std::mt19937& random);

} // namespace zelny::sim
