/*
 * On POSIX systems the settings live in an INI file in a subfolder of the user's configuration
 * folder.
 */
#include "app/SettingsStorage.h"
#include "common/UserFolders.h"

namespace zelny {

std::shared_ptr<SettingsStorage> platformSettingsStorage() {
    return iniSettingsStorage((userConfigFolder() / "KWOR S.C." / "Zelny 4.conf").string());
}

} // namespace zelny
