/*
 * On POSIX the system's serial devices are listSerialDevices() of /dev and /sys.
 */
#include "serial/SerialDevices.h"

namespace zelny {

std::vector<SerialDevice> systemSerialDevices() {
    return listSerialDevices();
}

} // namespace zelny
