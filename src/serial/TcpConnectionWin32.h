/*
 * Holds one Winsock socket, which is INVALID_SOCKET while unconnected. connect replaces any
 * earlier socket, and close and the destructor release it. Copies are deleted so that only one
 * object closes it.
 */
#pragma once
// A TCP connection through Winsock.
#include "serial/TcpConnection.h"

#include <cstdint>

namespace zelny {

class TcpConnectionWin32 final : public TcpConnection {
public:
    // The constructor is defined in the source file, because only there can it name
    // INVALID_SOCKET.
    TcpConnectionWin32();
    ~TcpConnectionWin32() override;
    TcpConnectionWin32(const TcpConnectionWin32&) = delete;
    TcpConnectionWin32& operator=(const TcpConnectionWin32&) = delete;

    Connect connect(const std::string& host, int port, int timeoutMs) override;
    Received receive(std::uint8_t* buffer, std::size_t max, int timeoutMs) override;
    Sent send(const std::uint8_t* data, std::size_t size, int timeoutMs) override;
    long unsentBytes() override;
    void close() override;

private:
    std::uintptr_t socket_; // a SOCKET, kept without the Winsock header
};

} // namespace zelny
