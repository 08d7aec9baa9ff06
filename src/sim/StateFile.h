// The state file of the virtual register: its three tables as text, one
// record a line in the column layout of the exchange files with every field
// group of the table, UTF-8.
//
//   # comment
//   [01]                    groups: A B D E I J
//    1,01, 0,04,     1.50,Pieczywo        ,        12.00,   8.000,       150.00, 100.000,
//   [11]                    codes: A B D E I
//   [19]                    deposits: A B D I J
//
// Written whole to a temporary file beside the target, then renamed over it,
// so a crash never leaves half a file.
#pragma once

#include "sim/RegisterMemory.h"

#include <string>
#include <string_view>

namespace zelny::sim {

std::string stateText(const RegisterMemory& memory);
// Replaces the tables of memory with those of the text. Raises
// EZelnyFileError naming the first line that cannot be read.
void readStateText(RegisterMemory& memory, std::string_view text);

void loadState(RegisterMemory& memory, const std::string& path);
void saveState(const RegisterMemory& memory, const std::string& path);

} // namespace zelny::sim
