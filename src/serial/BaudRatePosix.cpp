// Kept apart: <asm/termbits.h> clashes with <termios.h>.
#include "serial/BaudRate.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace zelny {

int setCustomBaudRate(int fd, int baudRate) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
    // Replacing the output speed bits with BOTHER makes the kernel use c_ospeed as a plain number.
    tio.c_cflag &= ~CBAUD;
    tio.c_cflag |= BOTHER;
    // The same for the input speed, whose field sits IBSHIFT bits higher.
    tio.c_cflag &= ~(CBAUD << IBSHIFT);
    tio.c_cflag |= BOTHER << IBSHIFT;
    tio.c_ispeed = static_cast<speed_t>(baudRate);
    tio.c_ospeed = static_cast<speed_t>(baudRate);
    if (ioctl(fd, TCSETS2, &tio) != 0) return errno;
    return 0;
}

} // namespace zelny
