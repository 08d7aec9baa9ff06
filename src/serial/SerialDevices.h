#pragma once
// The serial devices present on this machine, for a port choice. Found by
// looking at /dev and sysfs only: no device is opened, so no line moves.
#include <string>
#include <string_view>
#include <vector>

namespace zelny {

struct SerialDevice {
    std::string path;        // what a port setting names: "/dev/ttyUSB0"
    std::string description; // the USB device's product name, else empty

    friend bool operator==(const SerialDevice&, const SerialDevice&) = default;
};

// /dev/ttyS* that sysfs shows a UART behind, /dev/ttyUSB*, /dev/ttyACM* and
// /dev/serial/by-id/*, in that order, each group in natural order (ttyS2
// before ttyS10). devRoot and sysRoot stand for /dev and /sys.
std::vector<SerialDevice> listSerialDevices(const std::string& devRoot = "/dev",
                                            const std::string& sysRoot = "/sys");

// The serial devices of this system: listSerialDevices() of /dev and /sys; on
// Windows the COM ports the system's serial map lists (COM2 before COM10).
std::vector<SerialDevice> systemSerialDevices();

// Runs of digits compare by their value: "ttyS2" before "ttyS10".
bool naturalLess(std::string_view a, std::string_view b);

// "/dev/ttyUSB0 — USB-Serial Controller", or the path alone.
std::string displayText(const SerialDevice& device);

} // namespace zelny
