#pragma once
// The settings in the Windows registry (RegistrySettingsWin32.cpp).
#include "app/SettingsStorage.h"

#include <string>

namespace zelny {

// The program's key below the registry's roots.
inline constexpr const char* kSettingsKey = "Software\\KWOR S.C.\\Zelny 4\\1.0";

// Values under subKey of HKEY_CURRENT_USER, written there only. While that
// key holds no value, the same subKey under HKEY_LOCAL_MACHINE (where earlier
// versions kept them, and which a user may not write) is read instead, and
// what it held is carried over into the user's key at the next save.
std::shared_ptr<SettingsStorage> registrySettingsStorage(const std::string& subKey);

// Registers ".ZTX" documents with the program among the user's file classes
// (HKEY_CURRENT_USER\Software\Classes): ".ZTX" -> "Zelny 4", described as
// "Plik Zelny 4", with the program's first icon. classesKey stands for
// "Software\Classes". Returns false when a key could not be written.
bool registerDocumentClass(const std::string& executablePath,
                           const std::string& classesKey = "Software\\Classes");

} // namespace zelny
