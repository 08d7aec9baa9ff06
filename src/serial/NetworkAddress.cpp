#include "serial/NetworkAddress.h"

#include <algorithm>
#include <cctype>

namespace zelny {

namespace {

constexpr std::string_view kSeparator = "://";
// Appended to every error message, so the user always sees both accepted forms.
constexpr std::string_view kForms = "Podaj tcp://HOST:PORT albo rfc2217://HOST:PORT.";

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The address is left empty, so callers test result.address rather than the message.
NetworkAddressResult malformed(std::string_view name, std::string_view reason) {
    return {std::nullopt, "Nieprawidłowy adres portu sieciowego \"" + std::string(name) +
                              "\": " + std::string(reason) + ". " + std::string(kForms)};
}

bool isHostNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool isIpv6Character(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '%' ||
           std::isalnum(static_cast<unsigned char>(c));
}

} // namespace

std::string NetworkAddress::hostAndPort() const {
    // A colon can only come from a bracketed IPv6 host, because a plain host ends at its first
    // colon. The brackets keep the host's colons apart from the port's.
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool isNetworkPortName(std::string_view name) {
    const auto at = name.find(kSeparator);
    // A name that starts with "://" has no scheme and is not taken as a network name.
    if (at == std::string_view::npos || at == 0) return false;
    return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(at),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+'; });
}

NetworkAddressResult parseNetworkAddress(std::string_view name) {
    const auto at = name.find(kSeparator);
    if (!isNetworkPortName(name)) return malformed(name, "brak rodzaju adresu przed \"://\"");
    const std::string scheme = lower(name.substr(0, at));
    NetworkAddress address;
    if (scheme == "tcp")
        address.kind = NetworkKind::RawTcp;
    else if (scheme == "rfc2217")
        address.kind = NetworkKind::Rfc2217;
    else
        return malformed(name, "nieznany rodzaj adresu \"" + std::string(name.substr(0, at)) + "://\"");

    std::string_view rest = name.substr(at + kSeparator.size());
    std::string_view host;
    // Bracketed form: "[fe80::1%eth0]:23" yields the host "fe80::1%eth0" and leaves ":23".
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) return malformed(name, "brak nawiasu \"]\" po adresie IPv6");
        host = rest.substr(1, close - 1);
        if (host.empty() || !std::all_of(host.begin(), host.end(), isIpv6Character))
            return malformed(name, "niepoprawny adres IPv6 w nawiasach");
        rest.remove_prefix(close + 1);
        if (rest.empty() || rest.front() != ':') return malformed(name, "brak numeru portu po adresie");
    } else {
        // Without brackets the host ends at the first colon, so an unbracketed IPv6 address is
        // split early and then rejected.
        const auto colon = rest.find(':');
        host = rest.substr(0, colon);
        if (host.empty()) return malformed(name, "brak nazwy hosta");
        if (!std::all_of(host.begin(), host.end(), isHostNameCharacter))
            return malformed(name, "niedozwolony znak w nazwie hosta \"" + std::string(host) + "\"");
        if (colon == std::string_view::npos) return malformed(name, "brak numeru portu po nazwie hosta");
        rest.remove_prefix(colon);
    }
    // Both branches leave rest starting with the colon, so dropping one character leaves only the
    // port digits.
    rest.remove_prefix(1); // the colon
    if (rest.empty()) return malformed(name, "brak numeru portu po dwukropku");
    // The five-digit limit keeps stoi within int range before the range check. "0" and "65536"
    // fail, while "00080" passes as 80.
    if (rest.size() > 5 ||
        !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::stoi(std::string(rest)) < 1 || std::stoi(std::string(rest)) > 65535)
        return malformed(name, "numer portu musi być liczbą od 1 do 65535");
    address.host = std::string(host);
    address.port = std::stoi(std::string(rest));
    return {address, {}};
}

} // namespace zelny
