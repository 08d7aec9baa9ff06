/*
 * Appends the program's fixed two-level subfolder to the platform's user data folder.
 */
#include "common/UserFolders.h"

namespace zelny {

std::filesystem::path programDataFolder() {
    return userDataFolder() / "KWOR S.C." / "Zelny 4";
}

} // namespace zelny
