// zelny4-cli ports: the serial devices present, one a line, as --port takes
// them. Found through sysfs (on Windows the registry): no device is opened.
#include "cli/Cli.h"
#include "serial/SerialDevices.h"

#include <cstdlib>
#include <iostream>

namespace zelny::cli {

namespace {

// Tests point these at a fake /dev and /sys; nobody else sets them.
const char* rootFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value ? value : nullptr;
}

} // namespace

int runPorts(const std::vector<std::string>& words) {
    const Arguments args = parseArguments(words, {}, {});
    if (!args.positional.empty()) throw UsageError("Polecenie ports nie przyjmuje argumentów.");
    const char* dev = rootFromEnvironment("ZELNY_DEV_ROOT");
    const char* sys = rootFromEnvironment("ZELNY_SYS_ROOT");
    const std::vector<SerialDevice> devices =
        dev || sys ? listSerialDevices(dev ? dev : "/dev", sys ? sys : "/sys") : systemSerialDevices();
    // No port is a failure: a script that picks a port from this list has
    // nothing to go on, and learns so from the status alone.
    if (devices.empty()) {
        printError("Nie znaleziono żadnego portu szeregowego.");
        return ExitFailure;
    }
    for (const SerialDevice& device : devices)
        std::cout << displayText(device) << '\n';
    return ExitOk;
}

} // namespace zelny::cli
