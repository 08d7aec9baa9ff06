// The document reader on arbitrary file content, under a model with deposit
// groups and one with a deposit table; what loads must save again.
#include "common/Errors.h"
#include "docfile/Document.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    for (const zelny::ModelConfig model : {zelny::ModelConfig{0, 0, true}, zelny::ModelConfig{1, 0, true}}) {
        zelny::ModelProfile profile(model);
        zelny::TDM dm(profile);
        zelny::DocumentFile doc(dm, zelny::NumberFormat::withDecimal(','));
        try {
            const int set = doc.scanContent(content, "fuzz.ZTX");
            doc.loadContent(content, "fuzz.ZTX", set | 7, (size & 1) != 0);
        } catch (const zelny::EZelnyError&) {
        }
        if (dm.Loading) __builtin_trap();
        doc.saveContent(7);
    }
    return 0;
}
