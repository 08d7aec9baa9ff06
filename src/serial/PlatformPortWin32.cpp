#include "serial/PlatformPort.h"

#include "serial/NetworkAddress.h"
#include "serial/NetworkPort.h"
#include "serial/SerialPortWin32.h"
#include "serial/TcpConnectionWin32.h"

#include <cstdint>

namespace zelny {

std::unique_ptr<SerialPort> OpenPlatformPort(PortReporter& reporter, const std::string& portName,
                                             int portHandle) {
    // The handle of a connected modem call is a device, whatever the name says.
    if (portHandle < 0 && isNetworkPortName(portName)) {
        static SystemClock clock;
        return std::make_unique<NetworkPort>(reporter, portName, std::make_unique<TcpConnectionWin32>(),
                                             clock);
    }
    // A handle travels as an int: the system keeps handle values within 32 bits.
    void* external =
        portHandle >= 0 ? reinterpret_cast<void*>(static_cast<std::intptr_t>(portHandle)) : nullptr;
    return std::make_unique<SerialPortWin32>(reporter, portName, external);
}

} // namespace zelny
