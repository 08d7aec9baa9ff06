#include "serial/TcpConnectionWin32.h"

#include "serial/Deadline.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <system_error>

namespace zelny {

namespace {

timeval timeFor(int ms) {
    return {ms / 1000, (ms % 1000) * 1000};
}

// Winsock is started once for the process and stays for its life.
bool winsockStarted() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

std::string errorText(int error) {
    switch (error) {
    case WSAEHOSTUNREACH:
        return "host nieosiągalny";
    case WSAENETUNREACH:
        return "sieć nieosiągalna";
    case WSAECONNRESET:
    case WSAECONNABORTED:
        return "połączenie zerwane";
    case WSAEACCES:
        return "brak uprawnień";
    default:
        return std::system_category().message(error);
    }
}

// Waits up to ms for the socket to become writable (or, while connecting,
// to fail); true when it did.
bool waitWritable(SOCKET s, int ms, bool connecting) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    if (connecting) FD_SET(s, &failed);
    timeval wait = timeFor(ms);
    return select(0, nullptr, &writable, connecting ? &failed : nullptr, &wait) > 0;
}

// One address: 0, or the Winsock error of the failed attempt (WSAETIMEDOUT
// when the time ran out).
int connectTo(const addrinfo& address, SteadyClock::time_point deadline, SOCKET& s) {
    s = ::socket(address.ai_family, address.ai_socktype, address.ai_protocol);
    if (s == INVALID_SOCKET) return WSAGetLastError();
    u_long nonBlocking = 1;
    int error = ioctlsocket(s, FIONBIO, &nonBlocking) == 0 ? 0 : WSAGetLastError();
    if (error == 0 && ::connect(s, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
        error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            if (!waitWritable(s, remainingMs(deadline), true)) {
                error = WSAETIMEDOUT;
            } else {
                int size = sizeof error;
                if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
                    error = WSAGetLastError();
            }
        }
    }
    if (error == 0) {
        // The link writes single bytes and waits for the answer: no coalescing.
        const BOOL one = TRUE;
        if (setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one) != 0)
            error = WSAGetLastError();
    }
    if (error != 0) {
        closesocket(s);
        s = INVALID_SOCKET;
    }
    return error;
}

} // namespace

TcpConnectionWin32::TcpConnectionWin32() : socket_(INVALID_SOCKET) {}

TcpConnectionWin32::~TcpConnectionWin32() {
    close();
}

TcpConnection::Connect TcpConnectionWin32::connect(const std::string& host, int port, int timeoutMs) {
    close();
    if (!winsockStarted()) return {Outcome::Failed, "nie można uruchomić obsługi sieci (Winsock)"};
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    // The name look-up itself is not bounded: Winsock offers no cancellable
    // getaddrinfo to a program built this way; the connection time counts
    // from its answer's moment on.
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* addresses = nullptr;
    if (const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses); status != 0) {
        if (status == WSAHOST_NOT_FOUND || status == WSANO_DATA || status == WSANO_RECOVERY)
            return {Outcome::UnknownHost, {}};
        if (status == WSATRY_AGAIN) return {Outcome::UnknownHost, "serwer nazw nie odpowiada"};
        return {Outcome::Failed, errorText(status)};
    }
    SOCKET s = INVALID_SOCKET;
    int error = WSAEHOSTUNREACH;
    for (const addrinfo* a = addresses; a != nullptr && s == INVALID_SOCKET; a = a->ai_next) {
        error = connectTo(*a, deadline, s);
        if (error == WSAETIMEDOUT) break;
    }
    freeaddrinfo(addresses);
    socket_ = s;
    if (s != INVALID_SOCKET) return {Outcome::Connected, {}};
    if (error == WSAECONNREFUSED) return {Outcome::Refused, {}};
    if (error == WSAETIMEDOUT) return {Outcome::TimedOut, {}};
    return {Outcome::Failed, errorText(error)};
}

TcpConnection::Received TcpConnectionWin32::receive(std::uint8_t* buffer, std::size_t max, int timeoutMs) {
    const SOCKET s = socket_;
    if (s == INVALID_SOCKET) return {0, true};
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval wait = timeFor(timeoutMs);
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return {}; // nothing came
    const int n = ::recv(s, reinterpret_cast<char*>(buffer), static_cast<int>(max), 0);
    if (n > 0) return {static_cast<std::size_t>(n), false};
    if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return {};
    return {0, true}; // an orderly end (0) or a reset: the line is gone either way
}

TcpConnection::Sent TcpConnectionWin32::send(const std::uint8_t* data, std::size_t size, int timeoutMs) {
    const SOCKET s = socket_;
    if (s == INVALID_SOCKET) return {0, true, "połączenie zamknięte"};
    const int n = ::send(s, reinterpret_cast<const char*>(data), static_cast<int>(size), 0);
    if (n >= 0) return {static_cast<std::size_t>(n), false, {}};
    if (const int error = WSAGetLastError(); error != WSAEWOULDBLOCK) return {0, true, errorText(error)};
    waitWritable(s, timeoutMs, false);
    return {};
}

long TcpConnectionWin32::unsentBytes() {
    // Winsock does not tell the bytes not yet sent (only those not yet
    // acknowledged, which the far end holds back until it answers): unknown,
    // so the port waits for the far line's time alone.
    return -1;
}

void TcpConnectionWin32::close() {
    if (socket_ != INVALID_SOCKET) closesocket(static_cast<SOCKET>(socket_));
    socket_ = INVALID_SOCKET;
}

} // namespace zelny
