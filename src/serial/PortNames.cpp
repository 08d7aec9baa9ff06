/*
 * Maps configured port names to device paths for POSIX and Windows. Only the POSIX mapping
 * translates COMn names, and it numbers /dev/ttyS from zero.
 */
#include "serial/PortNames.h"

#include <cctype>

namespace zelny {

namespace {

// The n of "COMn", or 0 when the name is something else.
int comNumber(std::string_view name) {
    // Three letters plus one to four digits, so "COM1" to "COM9999". "COM0" yields 0 and falls
    // through to /dev/.
    if (name.size() < 4 || name.size() > 7) return 0;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
    int n = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

std::string serialDevicePath(std::string_view portName, int portNumber) {
    if (portName.empty()) return "/dev/ttyS" + std::to_string(portNumber - 1);
    if (portName.front() == '/') return std::string(portName);
    if (const int n = comNumber(portName); n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
    return "/dev/" + std::string(portName);
}

std::string win32DevicePath(std::string_view portName, int portNumber) {
    if (portName.empty()) return "\\\\.\\COM" + std::to_string(portNumber);
    // A named port is used as given, with no COMn translation; "COM12" becomes \\.\COM12.
    return "\\\\.\\" + std::string(portName);
}

} // namespace zelny
