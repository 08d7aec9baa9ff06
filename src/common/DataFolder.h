#pragma once
// Where the program keeps data that grows or outlives a run (the recovery
// document, the sales history, the virtual register's state): "$XDG_DATA_HOME/KWOR S.C./Zelny 4", with
// ~/.local/share when XDG_DATA_HOME is not set.
#include <string>

namespace zelny {

std::string userDataFolder();

} // namespace zelny
