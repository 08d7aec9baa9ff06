#include "serial/SerialDevices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace zelny {

namespace fs = std::filesystem;

namespace {

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The kernel creates /dev/ttyS0 to ttyS31 whether or not a UART sits behind
// them; only those whose port type is known are real. Asked of sysfs, so no
// port is opened (opening one would raise its DTR line).
bool legacyPortAnswers(const std::string& name) {
    std::ifstream type("/sys/class/tty/" + name + "/type");
    int value = 0;
    return type >> value && value != 0;
}

} // namespace

std::vector<std::string> ListSerialDevices() {
    std::vector<std::string> result;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (startsWith(name, "ttyUSB") || startsWith(name, "ttyACM") ||
            (startsWith(name, "ttyS") && legacyPortAnswers(name)))
            result.push_back(entry.path().string());
    }
    for (const auto& entry : fs::directory_iterator("/dev/serial/by-id", ec))
        result.push_back(entry.path().string());
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace zelny
