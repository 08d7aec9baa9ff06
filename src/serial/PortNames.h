#pragma once
// Where a configured port name leads on this system.
#include <string>
#include <string_view>

namespace zelny {

// "COMn" (any case, n >= 1) is /dev/ttyS(n-1); a name that starts with "/" is a
// device path; any other non-empty name is looked up under /dev/. An empty name
// takes the port number as COMn.
std::string serialDevicePath(std::string_view portName, int portNumber);

// The Windows device path: "\\.\" and the name, or "\\.\COMn" for the port
// number when the name is empty.
std::string win32DevicePath(std::string_view portName, int portNumber);

} // namespace zelny
