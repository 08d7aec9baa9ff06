#include "cli/Cli.h"

#include <clocale>
#include <io.h>
#include <string>
#include <windows.h>

namespace zelny::cli {

bool inputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

bool localeTextIsUtf8() {
    // The C runtime names a locale "Polish_Poland.1250" or "Polish_Poland.utf8".
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    const std::string locale = name ? name : "";
    const auto dot = locale.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string charset = locale.substr(dot + 1);
    return charset == "utf8" || charset == "UTF-8" || charset == "utf-8" || charset == "65001";
}

void prepareTerminal() {
    // The messages are UTF-8; the console's own code page would garble the
    // Polish letters.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

} // namespace zelny::cli
