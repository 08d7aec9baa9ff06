#include "serial/PlatformPort.h"

#include "serial/SerialPortPosix.h"

namespace zelny {

std::unique_ptr<SerialPort> OpenPlatformPort(PortReporter& reporter, const std::string& portName,
                                             int portHandle) {
    return std::make_unique<SerialPortPosix>(reporter, portName, portHandle);
}

} // namespace zelny
