#pragma once
// Port names that lead to a serial device server on the network instead of a
// device of this machine: "tcp://HOST:PORT" (raw bytes, the server's own line
// settings apply) and "rfc2217://HOST:PORT" (Telnet with COM port control).
#include <optional>
#include <string>
#include <string_view>

namespace zelny {

enum class NetworkKind { RawTcp, Rfc2217 };

struct NetworkAddress {
    NetworkKind kind = NetworkKind::RawTcp;
    std::string host; // a name or an address; an IPv6 address without its brackets
    int port = 0;     // 1..65535
    // "HOST:PORT" as a message names it ("[::1]:4001" for IPv6).
    std::string hostAndPort() const;
};

struct NetworkAddressResult {
    std::optional<NetworkAddress> address;
    std::string error; // a Polish message (UTF-8) when the name is malformed
};

// True for every name of the form "SCHEME://...", so that a mistyped network
// address is reported as such rather than looked up as a device.
bool isNetworkPortName(std::string_view name);

// The address a network port name leads to, or why it is malformed.
NetworkAddressResult parseNetworkAddress(std::string_view name);

} // namespace zelny
