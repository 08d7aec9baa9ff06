#pragma once
// The serial port of the platform the program is built for. Each platform's
// backend file defines the factory, so its callers name no platform.
#include "serial/SerialPort.h"

#include <memory>
#include <string>

namespace zelny {

// A port that is not yet open. portName, when non-empty, chooses the device
// instead of the port number; portHandle >= 0 is the open descriptor of a
// connected modem call.
std::unique_ptr<SerialPort> OpenPlatformPort(PortReporter& reporter, const std::string& portName,
                                             int portHandle);

} // namespace zelny
