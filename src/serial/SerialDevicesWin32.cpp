#include "serial/SerialDevices.h"

#include "serial/SystemTextWin32.h"

#include <algorithm>
#include <windows.h>

namespace zelny {

// The serial map holds one value per port the drivers have: the device's
// name as the value's name, the port's name ("COM3") as its data. Read from
// the registry, so no port is opened.
std::vector<SerialDevice> systemSerialDevices() {
    std::vector<SerialDevice> devices;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return devices;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        wchar_t data[256];
        DWORD nameSize = 256, dataSize = sizeof data - sizeof(wchar_t), type = 0;
        const LSTATUS status =
            RegEnumValueW(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        std::wstring port(data, dataSize / sizeof(wchar_t));
        while (!port.empty() && port.back() == L'\0')
            port.pop_back();
        if (!port.empty()) devices.push_back({utf8Text(port), {}});
    }
    RegCloseKey(key);
    std::sort(devices.begin(), devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return naturalLess(a.path, b.path); });
    return devices;
}

} // namespace zelny
