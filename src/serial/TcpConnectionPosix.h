/*
 * Owns one socket descriptor, which is -1 while unconnected. connect closes any earlier descriptor
 * first, and close and the destructor release it. Copying is deleted so that only one object ever
 * closes it.
 */
#pragma once
// A TCP connection through POSIX sockets.
#include "serial/TcpConnection.h"

namespace zelny {

class TcpConnectionPosix final : public TcpConnection {
public:
    TcpConnectionPosix() = default;
    ~TcpConnectionPosix() override;
    TcpConnectionPosix(const TcpConnectionPosix&) = delete;
    TcpConnectionPosix& operator=(const TcpConnectionPosix&) = delete;

    Connect connect(const std::string& host, int port, int timeoutMs) override;
    Received receive(std::uint8_t* buffer, std::size_t max, int timeoutMs) override;
    Sent send(const std::uint8_t* data, std::size_t size, int timeoutMs) override;
    long unsentBytes() override;
    void close() override;

private:
    int fd_ = -1;
};

} // namespace zelny
