/*
 * Lists the serial device paths a user can choose from. It takes USB and ACM adapters under /dev,
 * legacy ttyS ports only when the kernel reports a known UART type for them, and every entry of
 * /dev/serial/by-id, then sorts the whole list by path. Directory errors go into an error code
 * instead of raising, so a missing directory simply adds nothing.
 */
#include "app/SerialDevices.h"

#include <algorithm>
#include <filesystem>

#ifdef __linux__
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zelny {

namespace fs = std::filesystem;

namespace {

bool startsWith(const std::string& s, const char* prefix) {
    // rfind starting at position 0 can only match at the very start, so "ttyUSB0" matches "ttyUSB"
    // and "xttyUSB" does not.
    return s.rfind(prefix, 0) == 0;
}

// The kernel creates /dev/ttyS0 to ttyS31 whether or not a UART sits behind
// them; only those reporting a known port type are real.
bool legacyPortAnswers(const std::string& path) {
#ifdef __linux__
    // O_NONBLOCK keeps the open from waiting on the modem lines, and O_NOCTTY stops the port from
    // becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    serial_struct info{};
    const bool ok = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return ok;
#else
    (void)path;
    return false;
#endif
}

} // namespace

std::vector<std::string> ListSerialDevices() {
    std::vector<std::string> result;
    std::error_code ec;
    // Uses the non-throwing overload: on failure the iterator is already at its end and the loop
    // body never runs.
    for (const auto& entry : fs::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (startsWith(name, "ttyUSB") || startsWith(name, "ttyACM") ||
            (startsWith(name, "ttyS") && legacyPortAnswers(entry.path().string())))
            result.push_back(entry.path().string());
    }
    // The by-id entries are links, so one adapter can appear twice, once under its /dev name and
    // once by id.
    for (const auto& entry : fs::directory_iterator("/dev/serial/by-id", ec))
        result.push_back(entry.path().string());
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace zelny
