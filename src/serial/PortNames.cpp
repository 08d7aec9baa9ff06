#include "serial/PortNames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#ifdef __linux__
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zelny {

namespace {

// The n of "COMn", or 0 when the name is something else.
int comNumber(std::string_view name) {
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

// ttyS0..ttyS31 exist whether or not a UART answers behind them.
bool hasUart(const std::string& path) {
#ifdef __linux__
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct info{};
    const bool present = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return present;
#else
    (void)path;
    return true;
#endif
}

// "ttyS10" after "ttyS2": compare the trailing numbers as numbers.
bool naturalLess(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1])))
            --i;
        return std::pair(s.substr(0, i), i < s.size() ? std::stoul(s.substr(i)) : 0ul);
    };
    return split(a) < split(b);
}

std::vector<std::string> devicesIn(const std::filesystem::path& dir, std::string_view prefix) {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) continue;
        // ttyS12, ttyUSB0: the prefix and a number; under by-id any name.
        if (!prefix.empty() && !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()),
                                            name.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end(), naturalLess);
    return found;
}

} // namespace

std::vector<std::string> listSerialDevices(const std::string& devRoot) {
    const std::filesystem::path dev(devRoot);
    std::vector<std::string> devices;
    for (const auto& path : devicesIn(dev, "ttyS"))
        if (hasUart(path)) devices.push_back(path);
    for (const char* prefix : {"ttyUSB", "ttyACM"})
        for (auto& path : devicesIn(dev, prefix))
            devices.push_back(std::move(path));
    for (auto& path : devicesIn(dev / "serial" / "by-id", ""))
        devices.push_back(std::move(path));
    return devices;
}

std::string serialDevicePath(std::string_view portName, int portNumber) {
    if (portName.empty()) return "/dev/ttyS" + std::to_string(portNumber - 1);
    if (portName.front() == '/') return std::string(portName);
    if (const int n = comNumber(portName); n >= 1) return "/dev/ttyS" + std::to_string(n - 1);
    return "/dev/" + std::string(portName);
}

} // namespace zelny
