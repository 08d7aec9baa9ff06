/*
 * Owns a pseudo-terminal's master, a descriptor of its slave and an inotify watch on the slave
 * path, and presents them as a line the register reads and writes. wait polls the master and the
 * watch together and reports bytes before open and close notices. takeNotices counts the PC's
 * opens and closes; at the last close it lifts the exclusive claim, drops pending input and clears
 * two framing flags. write can pace its output byte by byte at a baud rate. closeAll releases the
 * descriptors, both when the constructor fails and in the destructor.
 */
#include "sim/PtyLine.h"

#include "common/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace zelny::sim {

namespace {
std::string systemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}
} // namespace

std::chrono::microseconds wireTime(std::size_t characters, unsigned baud) {
    // Uses 11 bits a character: 10 characters at 1200 baud are 110 bits, or 91666 µs after integer
    // division.
    return std::chrono::microseconds(characters * 11 * 1000000ull / baud);
}

PtyLine::PtyLine() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) throw EZelnyError(systemError("Nie można otworzyć pseudoterminala"));
    char name[128];
    termios mode{};
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0 ||
        tcgetattr(master_, &mode) != 0) {
        // The message is built before closeAll, because its close calls could change errno.
        const std::string message = systemError("Nie można przygotować pseudoterminala");
        closeAll();
        throw EZelnyError(message);
    }
    // Raw from the start, so nothing the PC sends before it sets its own mode
    // is echoed or changed.
    cfmakeraw(&mode);
    tcsetattr(master_, TCSANOW, &mode);
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch is added after the register's own open of the slave, so pcOpens_ counts only later
    // opens.
    if (slave_ < 0 || notify_ < 0 || ::inotify_add_watch(notify_, name, IN_OPEN | IN_CLOSE) < 0) {
        const std::string message = systemError("Nie można obserwować pseudoterminala");
        closeAll();
        throw EZelnyError(message);
    }
}

PtyLine::~PtyLine() {
    closeAll();
}

void PtyLine::closeAll() {
    for (int* fd : {&notify_, &slave_, &master_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

PtyLine::Event PtyLine::takeNotices() {
    // inotify events vary in length (a header plus len bytes of name), so the buffer is walked by
    // sizeof(inotify_event) + len. The descriptor is non-blocking, so the loop ends once read has
    // nothing left.
    alignas(inotify_event) char buffer[4096];
    bool closed = false;
    ssize_t n;
    while ((n = ::read(notify_, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->mask & IN_OPEN) ++pcOpens_;
            // Closed is reported only when the count falls from one to zero, so a PC holding two
            // descriptors keeps its session after closing one. Closes without a counted open are
            // ignored.
            if ((event->mask & IN_CLOSE) && pcOpens_ > 0 && --pcOpens_ == 0) closed = true;
            at += sizeof(inotify_event) + event->len;
        }
    }
    if (!closed) return Event::Idle;
    ::ioctl(slave_, TIOCNXCL);
    // Nothing meant for the closed session may greet the next one.
    ::tcflush(slave_, TCIFLUSH);
    forgetFraming();
    return Event::Closed;
}

void PtyLine::forgetFraming() {
    termios mode{};
    if (::tcgetattr(slave_, &mode) != 0) return;
    // Clears only the stop-bit and odd-parity flags; every other setting the PC made stays.
    mode.c_cflag &= ~(CSTOPB | PARODD);
    ::tcsetattr(slave_, TCSANOW, &mode);
}

PtyLine::Event PtyLine::wait(std::chrono::milliseconds timeout, std::string& bytes) {
    bytes.clear();
    pollfd fds[2] = {{master_, POLLIN, 0}, {notify_, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return Event::Idle; // time-out, or a signal
    // Bytes first: what the PC wrote before it closed still counts.
    if (fds[0].revents & POLLIN) {
        char buffer[512];
        // At most 512 bytes are read per call, and the rest come with the next wait. A read of
        // zero or less falls through to the notices.
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            bytes.assign(buffer, static_cast<std::size_t>(n));
            return Event::Data;
        }
    }
    if (fds[1].revents & POLLIN) return takeNotices();
    return Event::Idle;
}

void PtyLine::write(std::string_view bytes, unsigned paceBaud) {
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    // Without a rate, the whole string goes in one write, repeated for what a short write left
    // over. With a rate, each byte waits until next, which advances by the wireTime of what was
    // written; at 9600 baud that spaces bytes about 1145 µs apart.
    const std::size_t step = paceBaud ? 1 : bytes.size();
    for (std::size_t at = 0; at < bytes.size();) {
        if (paceBaud) std::this_thread::sleep_until(next);
        const ssize_t n = ::write(master_, bytes.data() + at, std::min(step, bytes.size() - at));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            return; // the PC has gone; the link notices on its next wait
        }
        at += static_cast<std::size_t>(n);
        if (paceBaud) next += wireTime(static_cast<std::size_t>(n), paceBaud);
    }
}

} // namespace zelny::sim
