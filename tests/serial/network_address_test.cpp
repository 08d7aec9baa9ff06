// Network port names: which names are network addresses, what they lead to,
// and the message for each malformed one.
#include "serial/NetworkAddress.h"

#include <gtest/gtest.h>

using namespace zelny;

TEST(NetworkAddress, NamesThatLeadToTheNetwork) {
    EXPECT_TRUE(isNetworkPortName("tcp://kasa:4001"));
    EXPECT_TRUE(isNetworkPortName("udp://kasa:4001")); // reported as an unknown kind, not as a device
    EXPECT_FALSE(isNetworkPortName("COM1"));
    EXPECT_FALSE(isNetworkPortName("/dev/ttyUSB0"));
    // An empty scheme before :// is not a network name.
    EXPECT_FALSE(isNetworkPortName("://kasa:1"));
    // Text with slashes before :// is a device path, not a scheme.
    EXPECT_FALSE(isNetworkPortName("/dev/by-path/x://y"));
}

TEST(NetworkAddress, WellFormedAddresses) {
    struct Case {
        const char* name;
        NetworkKind kind;
        const char* host;
        int port;
        const char* shown;
    };
    // The scheme is read regardless of case. A bracketed IPv6 host is stored without its brackets,
    // and hostAndPort puts them back.
    const Case cases[] = {
        {"tcp://192.168.1.20:4001", NetworkKind::RawTcp, "192.168.1.20", 4001, "192.168.1.20:4001"},
        {"RFC2217://serwer-kas.sklep.pl:65535", NetworkKind::Rfc2217, "serwer-kas.sklep.pl", 65535,
         "serwer-kas.sklep.pl:65535"},
        {"rfc2217://[::1]:1", NetworkKind::Rfc2217, "::1", 1, "[::1]:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NetworkAddressResult r = parseNetworkAddress(c.name);
        ASSERT_TRUE(r.address) << r.error;
        EXPECT_EQ(r.address->kind, c.kind);
        EXPECT_EQ(r.address->host, c.host);
        EXPECT_EQ(r.address->port, c.port);
        EXPECT_EQ(r.address->hostAndPort(), c.shown);
    }
}

TEST(NetworkAddress, MalformedAddressesSayWhatIsWrong) {
    // A port of 0 or 65536, a trailing "/x" and a negative number all get the same range message.
    const std::pair<const char*, const char*> cases[] = {
        {"udp://kasa:4001", "nieznany rodzaj adresu \"udp://\""},
        {"tcp://:4001", "brak nazwy hosta"},
        {"tcp://kasa", "brak numeru portu po nazwie hosta"},
        {"tcp://kasa:", "brak numeru portu po dwukropku"},
        {"tcp://kasa:0", "od 1 do 65535"},
        {"tcp://kasa:65536", "od 1 do 65535"},
        {"tcp://kasa:4001/x", "od 1 do 65535"},
        {"tcp://kasa:-1", "od 1 do 65535"},
        {"tcp://ka sa:4001", "niedozwolony znak w nazwie hosta \"ka sa\""},
        {"rfc2217://[::1:4001", "brak nawiasu \"]\""},
        {"rfc2217://[::1]4001", "brak numeru portu po adresie"},
    };
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        const NetworkAddressResult r = parseNetworkAddress(name);
        EXPECT_FALSE(r.address);
        // Every message starts with a fixed prefix that quotes the whole name, then gives the
        // reason, then shows the two accepted forms.
        EXPECT_EQ(r.error.rfind("Nieprawidłowy adres portu sieciowego \"" + std::string(name) + "\": ", 0),
                  0u)
            << r.error;
        EXPECT_NE(r.error.find(reason), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("tcp://HOST:PORT albo rfc2217://HOST:PORT"), std::string::npos);
    }
}
