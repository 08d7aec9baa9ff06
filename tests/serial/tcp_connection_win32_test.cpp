// The Winsock connection against a listener on the loopback address: the
// outcomes of connecting, bytes both ways, and the far end closing.
#include "serial/TcpConnectionWin32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>

namespace zelny {
namespace {

// A listening socket on 127.0.0.1 at a port the system picks.
class Listener {
public:
    // The address is zero-initialised, so binding leaves port 0 for the system to pick, and
    // getsockname reads back the chosen port. The WSAStartup here is paired with WSACleanup in the
    // destructor; neither result is checked.
    Listener() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(socket_, 1);
        int size = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~Listener() {
        closesocket(socket_);
        WSACleanup();
    }
    SOCKET accept() { return ::accept(socket_, nullptr, nullptr); }
    // Setting INVALID_SOCKET means the destructor's closesocket no longer uses the handle value
    // just closed, which the system may already have handed out again.
    void close() {
        closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }

    int port = 0;

private:
    SOCKET socket_ = INVALID_SOCKET;
};

// Tries at most 20 receives of 100 ms each, about two seconds in all. It stops early once count
// bytes have arrived or the far end closes, so the text may be short.
std::string receiveText(TcpConnection& c, std::size_t count) {
    std::string text;
    std::uint8_t buffer[64];
    for (int i = 0; i < 20 && text.size() < count; ++i) {
        const auto got = c.receive(buffer, sizeof buffer, 100);
        if (got.closed) break;
        text.append(reinterpret_cast<const char*>(buffer), got.count);
    }
    return text;
}

TEST(TcpConnectionWin32, CarriesBytesBothWaysAndSeesTheFarEndClose) {
    Listener listener;
    TcpConnectionWin32 connection;
    ASSERT_EQ(connection.connect("127.0.0.1", listener.port, 2000).outcome,
              TcpConnection::Outcome::Connected);
    const SOCKET peer = listener.accept();
    ASSERT_NE(peer, INVALID_SOCKET);

    const std::string out = "\x05kasa";
    const auto sent = connection.send(reinterpret_cast<const std::uint8_t*>(out.data()), out.size(), 1000);
    EXPECT_FALSE(sent.failed);
    EXPECT_EQ(sent.count, out.size());
    char in[16] = {};
    EXPECT_EQ(recv(peer, in, sizeof in, 0), static_cast<int>(out.size()));
    EXPECT_EQ(std::string(in, out.size()), out);

    std::uint8_t buffer[8];
    // A zero wait returns at once with a count of 0 when no bytes are waiting.
    EXPECT_EQ(connection.receive(buffer, sizeof buffer, 0).count, 0u); // nothing yet, and no wait
    send(peer, "\x06", 1, 0);
    EXPECT_EQ(receiveText(connection, 1), "\x06");

    // The close reaches the connection some time after closesocket, so receive is retried up to 20
    // times before the test gives up.
    closesocket(peer);
    bool closed = false;
    for (int i = 0; i < 20 && !closed; ++i)
        closed = connection.receive(buffer, sizeof buffer, 100).closed;
    EXPECT_TRUE(closed);
    EXPECT_EQ(connection.unsentBytes(), -1); // Winsock does not say
}

TEST(TcpConnectionWin32, TellsARefusalAndAnUnknownHost) {
    int closedPort = 0;
    {
        // The port is free again once the destroyed listener has closed its socket, so connecting
        // to it is refused.
        Listener listener; // a port known to be free once the listener is gone
        closedPort = listener.port;
    }
    TcpConnectionWin32 connection;
    EXPECT_EQ(connection.connect("127.0.0.1", closedPort, 2000).outcome, TcpConnection::Outcome::Refused);
    // The reserved .invalid top-level domain never resolves, which gives UnknownHost without
    // depending on any real name server.
    EXPECT_EQ(connection.connect("nie-ma-takiej-kasy.invalid", 4001, 2000).outcome,
              TcpConnection::Outcome::UnknownHost);
    std::uint8_t buffer[4];
    // After failed connects there is no connection, so receive reports closed at once and send
    // reports failure.
    EXPECT_TRUE(connection.receive(buffer, sizeof buffer, 0).closed);
    EXPECT_TRUE(connection.send(buffer, 1, 0).failed);
}

} // namespace
} // namespace zelny
