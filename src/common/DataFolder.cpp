/*
 * Picks the data root from XDG_DATA_HOME, else HOME/.local/share, else .local/share under the
 * current directory, then appends the program's two-level folder and returns it as a string.
 */
#include "common/DataFolder.h"

#include <cstdlib>
#include <filesystem>

namespace zelny {

std::string userDataFolder() {
    namespace fs = std::filesystem;
    fs::path home;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        home = xdg;
    else if (const char* h = std::getenv("HOME"); h && *h)
        home = fs::path(h) / ".local" / "share";
    else
        home = fs::current_path() / ".local" / "share";
    return (home / "KWOR S.C." / "Zelny 4").string();
}

} // namespace zelny
