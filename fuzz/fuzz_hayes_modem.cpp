// The virtual register's modem fed with whatever the PC might send. The input
// is a series of chunks: a byte of elapsed time (tens of ms), a length byte,
// then that many bytes from the PC (a length of 0xFF: bytes from the
// register instead).
#include "sim/HayesModem.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zelny::sim::HayesModem;
    if (size == 0) return 0;
    HayesModem modem({data[0] % 17, (data[0] >> 4) * 100});
    std::int64_t now = 0;
    std::size_t i = 1;
    while (i + 2 <= size) {
        now += data[i] * 10;
        const std::size_t length = data[i + 1];
        i += 2;
        modem.tick(now);
        if (length == 0xFF) {
            modem.fromRegister("\x06");
            continue;
        }
        const std::size_t n = std::min(length, size - i);
        modem.receive(std::string_view(reinterpret_cast<const char*>(data + i), n), now);
        i += n;
        if (modem.online() && !modem.callUp()) std::abort(); // online only during a call
    }
    return 0;
}
