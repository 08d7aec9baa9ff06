#pragma once
// The user's own folders for the program's files.
#include <filesystem>

namespace zelny {

// Settings: XDG_CONFIG_HOME, else ~/.config; on Windows the roaming
// application-data folder (%APPDATA%).
std::filesystem::path userConfigFolder();
// Data the program keeps for itself: XDG_DATA_HOME, else ~/.local/share; on
// Windows the local application-data folder (%LOCALAPPDATA%).
std::filesystem::path userDataFolder();
// The program's own folder under userDataFolder(), "KWOR S.C./Zelny 4": the
// recovery document, the sales history, the virtual register's state.
std::filesystem::path programDataFolder();

} // namespace zelny
