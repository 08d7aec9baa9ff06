#include "serial/TcpConnectionPosix.h"

#include "serial/Deadline.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace zelny {

namespace {

std::string errorText(int error) {
    switch (error) {
    case EHOSTUNREACH:
        return "host nieosiągalny";
    case ENETUNREACH:
        return "sieć nieosiągalna";
    case ECONNRESET:
        return "połączenie zerwane";
    case EACCES:
    case EPERM:
        return "brak uprawnień";
    default:
        return std::generic_category().message(error);
    }
}

// The name look-up, bounded in time: a resolver that does not answer must
// not hold the transmission longer than the connection may take.
TcpConnection::Connect resolve(const std::string& host, int port, SteadyClock::time_point deadline,
                               addrinfo*& result) {
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV; // every address: a refused one is followed by the next
    gaicb request{};
    request.ar_name = host.c_str();
    request.ar_service = service.c_str();
    request.ar_request = &hints;
    gaicb* list[] = {&request};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0)
        return {TcpConnection::Outcome::Failed, "nie można rozpocząć wyszukiwania nazwy hosta"};
    int status = EAI_INPROGRESS;
    while ((status = gai_error(&request)) == EAI_INPROGRESS) {
        const int left = remainingMs(deadline);
        if (left == 0) {
            if (gai_cancel(&request) != EAI_CANCELED) {
                // Still under way: wait for it, so that nothing refers to our request afterwards.
                const gaicb* pending[] = {&request};
                while (gai_error(&request) == EAI_INPROGRESS)
                    gai_suspend(pending, 1, nullptr);
            }
            if (request.ar_result) freeaddrinfo(request.ar_result);
            return {TcpConnection::Outcome::TimedOut, "serwer nazw nie odpowiada"};
        }
        const timespec wait{left / 1000, (left % 1000) * 1000000L};
        const gaicb* pending[] = {&request};
        gai_suspend(pending, 1, &wait);
    }
    if (status == 0) {
        result = request.ar_result;
        return {TcpConnection::Outcome::Connected, {}};
    }
    if (status == EAI_NONAME || status == EAI_NODATA || status == EAI_FAIL || status == EAI_ADDRFAMILY)
        return {TcpConnection::Outcome::UnknownHost, {}};
    if (status == EAI_AGAIN) return {TcpConnection::Outcome::UnknownHost, "serwer nazw nie odpowiada"};
    return {TcpConnection::Outcome::Failed, gai_strerror(status)};
}

// One address: 0, or the errno of the failed attempt (ETIMEDOUT when the time ran out).
int connectTo(const addrinfo& address, SteadyClock::time_point deadline, int& fd) {
    fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0) return errno;
    int error = 0;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd pfd{fd, POLLOUT, 0};
            int ready = 0;
            while ((ready = poll(&pfd, 1, remainingMs(deadline))) < 0 && errno == EINTR) {
            }
            if (ready == 0) {
                error = ETIMEDOUT;
            } else {
                socklen_t size = sizeof error;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
            }
        }
    }
    if (error == 0) {
        // The link writes single bytes and waits for the answer: no coalescing.
        const int one = 1;
        if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) error = errno;
    }
    if (error != 0) {
        ::close(fd);
        fd = -1;
    }
    return error;
}

} // namespace

TcpConnectionPosix::~TcpConnectionPosix() {
    close();
}

TcpConnection::Connect TcpConnectionPosix::connect(const std::string& host, int port, int timeoutMs) {
    close();
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    addrinfo* addresses = nullptr;
    if (Connect found = resolve(host, port, deadline, addresses); found.outcome != Outcome::Connected)
        return found;
    int error = EHOSTUNREACH;
    for (const addrinfo* a = addresses; a != nullptr && fd_ < 0; a = a->ai_next) {
        error = connectTo(*a, deadline, fd_);
        if (error == ETIMEDOUT) break;
    }
    freeaddrinfo(addresses);
    if (fd_ >= 0) return {Outcome::Connected, {}};
    if (error == ECONNREFUSED) return {Outcome::Refused, {}};
    if (error == ETIMEDOUT) return {Outcome::TimedOut, {}};
    return {Outcome::Failed, errorText(error)};
}

TcpConnection::Received TcpConnectionPosix::receive(std::uint8_t* buffer, std::size_t max, int timeoutMs) {
    if (fd_ < 0) return {0, true};
    pollfd pfd{fd_, POLLIN, 0};
    const int ready = poll(&pfd, 1, timeoutMs);
    if (ready <= 0) return {}; // nothing came (an interrupted wait counts as nothing)
    const ssize_t n = ::recv(fd_, buffer, max, MSG_DONTWAIT);
    if (n > 0) return {static_cast<std::size_t>(n), false};
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return {};
    return {0, true}; // an orderly end (0) or a reset: the line is gone either way
}

TcpConnection::Sent TcpConnectionPosix::send(const std::uint8_t* data, std::size_t size, int timeoutMs) {
    if (fd_ < 0) return {0, true, "połączenie zamknięte"};
    const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return {static_cast<std::size_t>(n), false, {}};
    if (errno == EAGAIN || errno == EINTR) {
        pollfd pfd{fd_, POLLOUT, 0};
        poll(&pfd, 1, timeoutMs);
        return {};
    }
    return {0, true, errorText(errno)};
}

long TcpConnectionPosix::unsentBytes() {
    if (fd_ < 0) return -1;
    // Not yet sent, rather than not yet acknowledged (SIOCOUTQ): the far end
    // delays its acknowledgement until it has something to send, which is the
    // register's answer, and the purge that follows would throw that away.
    int queued = 0;
    if (ioctl(fd_, SIOCOUTQNSD, &queued) != 0) return -1;
    return queued;
}

void TcpConnectionPosix::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace zelny
