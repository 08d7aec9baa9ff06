/*
 * Backs SerialPort with a termios device. openDevice either adopts the external descriptor or
 * opens the path non-blocking with an exclusive claim, then applySettings puts it in raw mode with
 * the requested framing and speed. Reads wait with poll for a first byte, then gather the rest of
 * a burst in steps of burstPause_; writes retry on EAGAIN under a deadline that grows with the
 * block's size. releaseDevice is the one place a descriptor is given up, and it never closes the
 * external one. A pseudo-terminal, detected at open, skips framing and modem-line calls.
 */
#include "serial/SerialPortPosix.h"

#include "serial/BaudRate.h"
#include "serial/Deadline.h"
#include "serial/PortNames.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace zelny {

namespace {

// Text for an errno value, taken from the standard generic category.
std::string systemText(int error) {
    return std::generic_category().message(error);
}

// Unix98 pseudo-terminal slaves live on majors 136 to 143.
bool isPseudoTerminalDevice(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // An fstat failure or any other device type counts as a real port.
    const unsigned m = major(st.st_rdev);
    return m >= 136 && m <= 143;
}

// Maps the rates that have a termios constant; 14400, 56000, 128000 and 256000 get B0 and are set
// afterwards by setCustomBaudRate.
speed_t speedConstant(int baudRate) {
    switch (baudRate) {
    case 110:
        return B110;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0; // no constant: set through termios2
    }
}

} // namespace

SerialPortPosix::SerialPortPosix(PortReporter& reporter, std::string portName, int externalFd)
    : SerialPort(reporter), portName_(std::move(portName)), externalFd_(externalFd) {}

SerialPortPosix::~SerialPortPosix() {
    Close();
}

bool SerialPortPosix::openDevice(int portNumber, int baudRate, int dataBits, int stopBits, char parity) {
    // On the modem path the descriptor is adopted as is: no exclusive claim, and no open error can
    // occur.
    if (externalFd_ >= 0) {
        fd_ = externalFd_;
    } else {
        const std::string path = serialDevicePath(portName_, portNumber);
        // O_NOCTTY keeps the port from becoming the controlling terminal; O_NONBLOCK makes reads
        // and writes return at once, which is why readSome polls and writeSome retries on EAGAIN.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // TIOCEXCL makes any further open of the device fail with EBUSY. If the claim cannot be
        // taken the port is closed and errno restored, so the failure below is reported with the
        // claim's error number.
        if (fd_ >= 0 && ioctl(fd_, TIOCEXCL) != 0) {
            const int error = errno;
            ::close(fd_);
            fd_ = -1;
            errno = error;
        }
        if (fd_ < 0) {
            const int error = errno;
            // EBUSY and ENOENT set the reasons openRefusedAsBusy and openFoundNoDevice report; any
            // other errno leaves OpenFine.
            if (error == EBUSY) setOpenError(OpenBusy);
            if (error == ENOENT) setOpenError(OpenNoDevice);
            showFailure("Blad(" + std::to_string(error) + ") otwarcia portu " + path + ". " +
                        systemText(error));
            return false;
        }
    }
    pty_ = isPseudoTerminalDevice(fd_);
    // A settings failure releases the descriptor, keeping the rule that openDevice leaves no
    // device open on failure.
    if (!applySettings(baudRate, dataBits, stopBits, parity)) {
        releaseDevice();
        return false;
    }
    // baudRate has passed isAcceptedBaudRate, so it is non-zero. Worked: 9600 gives 2 ms per byte,
    // 115200 gives 0 + 1 = 1, 110 gives 87 + 1 = 88.
    perByteMs_ = 9600 / baudRate + 1;
    // Three 11-bit character times: at 19200 baud 33000000 / 19200 = 1718 µs, at 115200 it is 286
    // µs.
    burstPause_ = std::chrono::microseconds(3 * 11 * 1000000 / baudRate);
    return true;
}

bool SerialPortPosix::applySettings(int baudRate, int dataBits, int stopBits, char parity) {
    struct termios tio {};
    // Starting from the current attributes keeps the flags that raw mode and the settings below do
    // not touch.
    if (tcgetattr(fd_, &tio) != 0) {
        const int error = errno;
        showFailure("Blad(" + std::to_string(error) + ") GetCommState. " + systemText(error));
        return false;
    }
    if (!isAcceptedBaudRate(baudRate)) {
        showFailure("Nieprawidlowa predkosc transmisji (parametr /B)");
        return false;
    }
    cfmakeraw(&tio);
    // With VMIN and VTIME at 0 a read returns at once with whatever is there; readSome does the
    // waiting with poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (!pty_) {
        // A pseudo-terminal cannot frame characters: it keeps 8 bits without
        // parity and refuses a repeated request for anything else.
        tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
        // CLOCAL makes the device ignore the modem status lines; CREAD enables the receiver.
        tio.c_cflag |= CLOCAL | CREAD;
        switch (dataBits) {
        case 5:
            tio.c_cflag |= CS5;
            break;
        case 6:
            tio.c_cflag |= CS6;
            break;
        case 7:
            tio.c_cflag |= CS7;
            break;
        // Any size other than 5, 6 or 7 gives 8 data bits.
        default:
            tio.c_cflag |= CS8;
            break;
        }
        if (stopBits != 1) tio.c_cflag |= CSTOPB;
        const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(parity)));
        // Software flow control and parity marking are cleared every time; INPCK comes back only
        // with parity.
        tio.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | PARMRK | INPCK);
        // Any other parity letter, in either case, means no parity.
        if (p == 'E' || p == 'O') {
            tio.c_cflag |= PARENB;
            if (p == 'O') tio.c_cflag |= PARODD;
            tio.c_iflag |= INPCK;
        }
    }
    const speed_t speed = speedConstant(baudRate);
    // For a rate without a constant the speed bits stay as they were until setCustomBaudRate sets
    // the rate.
    if (speed != B0) {
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    // setCustomBaudRate is tried only after tcsetattr succeeded; an error from either ends in the
    // same failure line.
    int error = tcsetattr(fd_, TCSANOW, &tio) == 0 ? 0 : errno;
    if (error == 0 && speed == B0) error = setCustomBaudRate(fd_, baudRate);
    if (error != 0) {
        showFailure("Blad WinAPI (SetCommState). " + systemText(error));
        return false;
    }
    return true;
}

void SerialPortPosix::releaseDevice() {
    // An external descriptor is left open; only fd_ and pty_ are reset.
    if (fd_ >= 0 && externalFd_ < 0) {
        // An exclusive claim on a pseudo-terminal outlives the close while its
        // master stays open; give it up so the next session can open the path.
        ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    fd_ = -1;
    pty_ = false;
}

void SerialPortPosix::closeDevice() {
    releaseDevice();
}

SerialPort::Io SerialPortPosix::readSome(std::uint8_t* buffer, std::size_t max) {
    // The wait allows 100 ms plus 1 ms per requested byte: 350 ms for the 250-byte receive buffer.
    // The same deadline also bounds the gathering of a burst.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(100 + max);
    for (;;) {
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = poll(&pfd, 1, remainingMs(deadline));
        if (ready < 0) {
            // After a signal the poll restarts with the time left to the same deadline, not a
            // fresh one.
            if (errno == EINTR) continue;
            return Io::failed(errno, systemText(errno));
        }
        // A timeout with no byte is the count-0 answer that ReadByte turns into ReadNothing.
        if (ready == 0) return Io::done(0);
        break;
    }
    // The first byte has come. A line delivers the rest of a burst one
    // character at a time: rather than waking for each, take all that has
    // come every few character times. A control character (the end of a
    // block, or a one-byte answer) is handed on at once, and a pause of that
    // length ends the read.
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer + got, max - got);
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the non-blocking descriptor is empty for now: the burst has paused and what
        // was got so far is returned.
        if (n < 0 && errno != EAGAIN) return Io::failed(errno, systemText(errno));
        if (n <= 0) break;
        std::uint8_t* const fresh = buffer + got;
        got += static_cast<std::size_t>(n);
        // Stops when max is reached or the newest chunk holds a byte below 32.
        if (got == max || std::any_of(fresh, buffer + got, [](std::uint8_t b) { return b < 32; })) break;
        if (remainingMs(deadline) == 0) break;
        std::this_thread::sleep_for(burstPause_);
    }
    return Io::done(got);
}

SerialPort::Io SerialPortPosix::writeSome(const std::uint8_t* data, std::size_t size) {
    // 3 s plus perByteMs_ per byte: 1000 bytes at 9600 baud get 3000 + 2 × 1000 = 5000 ms.
    const auto deadline =
        SteadyClock::now() + std::chrono::milliseconds(3000 + static_cast<long>(perByteMs_) * size);
    for (;;) {
        const ssize_t n = ::write(fd_, data, size);
        // A partial count is returned as it is; writeAll calls again with the rest.
        if (n >= 0) return Io::done(static_cast<std::size_t>(n));
        if (errno != EAGAIN && errno != EINTR) return Io::failed(errno, systemText(errno));
        const int left = remainingMs(deadline);
        // An output queue that stays full past the deadline becomes an ETIMEDOUT failure.
        if (left == 0) return Io::failed(ETIMEDOUT, systemText(ETIMEDOUT));
        pollfd pfd{fd_, POLLOUT, 0};
        // poll only waits for room in the queue; the loop then retries the write, and an
        // interrupted poll just loops.
        if (poll(&pfd, 1, left) < 0 && errno != EINTR) return Io::failed(errno, systemText(errno));
    }
}

SerialPort::Io SerialPortPosix::waitTransmitEmpty() {
    // tcdrain waits until all queued output has been transmitted; a signal interrupting it
    // restarts the wait.
    while (tcdrain(fd_) != 0) {
        if (errno != EINTR) return Io::failed(errno, systemText(errno));
    }
    return Io::done();
}

SerialPort::Io SerialPortPosix::purgeInput() {
    // TCIFLUSH discards received but unread data only, not pending output.
    if (tcflush(fd_, TCIFLUSH) != 0) return Io::failed(errno, systemText(errno));
    return Io::done();
}

SerialPort::Io SerialPortPosix::setControlLine(int line, bool on) {
    // A pseudo-terminal has no modem lines, so the request succeeds without effect.
    if (pty_) return Io::done();
    int bits = line == LineDtr ? TIOCM_DTR : TIOCM_RTS;
    if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) != 0) return Io::failed(errno, systemText(errno));
    return Io::done();
}

SerialPort::Io SerialPortPosix::readModemStatus(ModemStatus& status) {
    if (pty_) {
        // Fixed answer for a pseudo-terminal: CTS and DSR on, ring and carrier off.
        status = {true, true, false, false};
        return Io::done();
    }
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) return Io::failed(errno, systemText(errno));
    // TIOCM_CAR, the carrier detect line, is reported as cd.
    status = {(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0, (bits & TIOCM_RNG) != 0,
              (bits & TIOCM_CAR) != 0};
    return Io::done();
}

} // namespace zelny
