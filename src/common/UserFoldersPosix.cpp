/*
 * Resolves the settings and data folders in a fixed order. A non-empty environment variable wins,
 * then the given path under HOME, then the same path under the current directory.
 */
#include "common/UserFolders.h"

#include <cstdlib>

namespace zelny {

namespace {

std::filesystem::path xdgFolder(const char* variable, const std::filesystem::path& underHome) {
    if (const char* xdg = std::getenv(variable); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / underHome;
    return std::filesystem::current_path() / underHome;
}

} // namespace

std::filesystem::path userConfigFolder() {
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path userDataFolder() {
    return xdgFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}

} // namespace zelny
