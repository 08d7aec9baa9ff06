#pragma once
// Text conversions at the edge of the Windows API: the system's message for
// an error code, and UTF-8 paths handed to the wide-character calls.
#include <string>

namespace zelny {

// The system's message for the error code in UTF-8, without the final line
// break; "Blad systemowy N" when the system has none.
std::string systemErrorText(unsigned long error);

std::wstring widePath(const std::string& utf8);
std::string utf8Text(const std::wstring& wide);

} // namespace zelny
