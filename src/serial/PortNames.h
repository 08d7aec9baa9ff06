#pragma once
// Where a configured port name leads on this system.
#include <string>
#include <string_view>
#include <vector>

namespace zelny {

// "COMn" (any case, n >= 1) is /dev/ttyS(n-1); a name that starts with "/" is a
// device path; any other non-empty name is looked up under /dev/. An empty name
// takes the port number as COMn.
std::string serialDevicePath(std::string_view portName, int portNumber);

// The serial devices present, for a port choice: /dev/ttyS* that have a UART
// behind them, /dev/ttyUSB*, /dev/ttyACM* and /dev/serial/by-id/*, each group
// in natural order (ttyS2 before ttyS10). devRoot stands for /dev.
std::vector<std::string> listSerialDevices(const std::string& devRoot = "/dev");

} // namespace zelny
