#pragma once
// Setting a line speed that has no B-constant (termios2 with BOTHER).
namespace zelny {

// Returns 0 or the system's error number.
int setCustomBaudRate(int fd, int baudRate);

} // namespace zelny
