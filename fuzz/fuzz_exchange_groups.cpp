// The exchange file reader with the groups parser on arbitrary content.
#include "common/Errors.h"
#include "exchange/ExchangeFiles.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    // The low bit of the size picks one of two model configurations, so the same corpus reaches
    // both.
    zelny::ModelProfile profile(zelny::ModelConfig{(size & 1) ? 1 : 3, 0, true});
    zelny::TDM dm(profile);
    try {
        zelny::readExchangeContent(content, dm, dm.MDGrupyWKasie, [&](zelny::Table& t, std::string_view l) {
            zelny::ParseGroupRecord(t, l, profile);
        });
    } catch (const zelny::EZelnyError&) {
    }
    // Whatever the reader did, thrown errors included, the data module must not be left loading
    // and the group table must be back in Browse state.
    if (dm.Loading || dm.MDGrupyWKasie.state() != zelny::TableState::Browse) __builtin_trap();
    return 0;
}
