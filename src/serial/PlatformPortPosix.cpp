#include "serial/PlatformPort.h"

#include "serial/NetworkAddress.h"
#include "serial/NetworkPort.h"
#include "serial/SerialPortPosix.h"
#include "serial/TcpConnectionPosix.h"

namespace zelny {

std::unique_ptr<SerialPort> OpenPlatformPort(PortReporter& reporter, const std::string& portName,
                                             int portHandle) {
    // The handle of a connected modem call is a device, whatever the name says.
    if (portHandle < 0 && isNetworkPortName(portName)) {
        static SystemClock clock;
        return std::make_unique<NetworkPort>(reporter, portName, std::make_unique<TcpConnectionPosix>(),
                                             clock);
    }
    return std::make_unique<SerialPortPosix>(reporter, portName, portHandle);
}

} // namespace zelny
