#include "cli/Cli.h"

#include <langinfo.h>
#include <string>
#include <unistd.h>

namespace zelny::cli {

bool inputIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool localeTextIsUtf8() {
    return std::string(nl_langinfo(CODESET)) == "UTF-8";
}

void prepareTerminal() {} // a terminal takes UTF-8 as the locale says

} // namespace zelny::cli
