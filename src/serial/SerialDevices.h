#pragma once
// The serial devices that exist on this machine, offered as port names in
// the transmission settings dialog.
#include <string>
#include <vector>

namespace zelny {

// /dev/ttyS* that answer as serial ports, /dev/ttyUSB*, /dev/ttyACM* and
// /dev/serial/by-id/*, sorted, each as a full device path.
std::vector<std::string> ListSerialDevices();

} // namespace zelny
