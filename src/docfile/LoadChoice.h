#pragma once
// What the user chose to load from a document.

namespace zelny {

struct LoadChoice {
    unsigned sections = 0; // bit 0 groups, bit 1 codes, bit 2 deposits
    bool deleteFirst = true;
};

} // namespace zelny
