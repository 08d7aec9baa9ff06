// What a device server sends: the Telnet decoder on any bytes, fed in two
// pieces; data escaped on the way out must come back unchanged. The same
// bytes as a port name go through the network address parser.
#include "serial/NetworkAddress.h"
#include "serial/TelnetCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);

    zelny::telnet::Decoder decoder;
    std::string received, replies;
    decoder.feed(bytes.substr(0, cut), received, replies);
    decoder.feed(bytes.substr(cut), received, replies);
    if (received.size() > size) std::abort();

    zelny::telnet::Decoder fresh;
    std::string back, none;
    fresh.feed(zelny::telnet::escapeData(bytes), back, none);
    if (back != bytes || !none.empty()) std::abort();

    const zelny::NetworkAddressResult address = zelny::parseNetworkAddress(bytes);
    if (address.address.has_value() != address.error.empty()) std::abort();
    if (address.address && (address.address->port < 1 || address.address->port > 65535)) std::abort();
    return 0;
}
