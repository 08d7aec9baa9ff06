/*
 * Asks the shell for the roaming or local application-data folder, creating it when missing. The
 * shell's string buffer is released once copied. If the call fails, the temporary folder is used
 * instead.
 */
#include "common/UserFolders.h"

#include <shlobj.h>
#include <windows.h>

namespace zelny {

namespace {

std::filesystem::path knownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::filesystem::path folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path) == S_OK) folder = path;
    CoTaskMemFree(path);
    return folder.empty() ? std::filesystem::temp_directory_path() : folder;
}

} // namespace

std::filesystem::path userConfigFolder() {
    return knownFolder(FOLDERID_RoamingAppData);
}

std::filesystem::path userDataFolder() {
    return knownFolder(FOLDERID_LocalAppData);
}

} // namespace zelny
