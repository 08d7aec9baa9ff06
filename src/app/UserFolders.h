#pragma once
// The user's own folders for the program's files.
#include <filesystem>

namespace zelny {

// Settings: XDG_CONFIG_HOME, else ~/.config; on Windows the roaming
// application-data folder (%APPDATA%).
std::filesystem::path userConfigFolder();
// Data the program keeps for itself (the recovery document): XDG_DATA_HOME,
// else ~/.local/share; on Windows the local application-data folder
// (%LOCALAPPDATA%).
std::filesystem::path userDataFolder();

} // namespace zelny
