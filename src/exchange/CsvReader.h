#pragma once
// Reads a CSV file as spreadsheets and people write it: UTF-8 with or
// without a byte order mark, else code page 1250; ";", "," or tab between
// values, whichever the header line uses most; RFC 4180 quotes, with
// separators and line ends inside them.
#include "exchange/Sheet.h"

#include <string>
#include <string_view>

namespace zelny {

// The content's rows as texts; fileName serves the messages.
Sheet readCsv(std::string_view content, const std::string& fileName);

// The separator of the header line (its first line): the most frequent of
// ";", tab and "," outside quotes, in that order on a tie; ";" when none.
char detectSeparator(std::string_view text);

// The content as UTF-8: a byte order mark dropped, text that is not UTF-8
// read as code page 1250.
std::string csvText(std::string_view content, const std::string& fileName);

} // namespace zelny
