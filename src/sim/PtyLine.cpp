#include "sim/PtyLine.h"

#include "common/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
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
    return std::chrono::microseconds(characters * 11 * 1000000ull / baud);
}

PtyLine::PtyLine() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) throw EZelnyError(systemError("Nie można otworzyć pseudoterminala"));
    char name[128];
    termios mode{};
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) != 0 ||
        tcgetattr(master_, &mode) != 0) {
        const std::string message = systemError("Nie można przygotować pseudoterminala");
        ::close(master_);
        throw EZelnyError(message);
    }
    // Raw from the start, so nothing the PC sends before it sets its own mode
    // is echoed or changed.
    cfmakeraw(&mode);
    tcsetattr(master_, TCSANOW, &mode);
    slavePath_ = name;
}

PtyLine::~PtyLine() {
    if (master_ >= 0) ::close(master_);
}

PtyLine::Event PtyLine::wait(std::chrono::milliseconds timeout, std::string& bytes) {
    bytes.clear();
    pollfd fd{master_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return Event::Idle; // time-out, or a signal to look at
    if (fd.revents & POLLIN) {
        char buffer[512];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            bytes.assign(buffer, static_cast<std::size_t>(n));
            return Event::Data;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Event::Idle;
    }
    return Event::Closed;
}

void PtyLine::releaseClaim() {
    // The PC's TIOCEXCL outlives its close while we keep the master open.
    ::ioctl(master_, TIOCNXCL);
}

void PtyLine::write(std::string_view bytes, unsigned paceBaud) {
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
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
