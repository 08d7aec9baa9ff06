#pragma once
// Reads the first sheet of an XLSX workbook: shared and inline strings,
// numbers, the cached results of formulas; cells without a usable value
// say why.
#include "exchange/Sheet.h"

#include <string>
#include <string_view>

namespace zelny {

// The content of an .xlsx file; fileName serves the messages.
Sheet readXlsx(std::string_view content, const std::string& fileName);

} // namespace zelny
