#pragma once
// A byte string written as numbers, for wire data full of control codes.
#include <initializer_list>
#include <string>

namespace zelny::testing {

inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

} // namespace zelny::testing
