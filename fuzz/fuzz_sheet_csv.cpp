// The CSV reader and the import on arbitrary file content: whatever the
// file holds, an import either fills the table or leaves it as it was.
#include "common/Errors.h"
#include "exchange/CsvReader.h"
#include "exchange/SpreadsheetImport.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    zelny::ModelProfile profile(zelny::ModelConfig{zelny::KindA275, 0, true});
    zelny::TDM dm(profile);
    zelny::Sheet sheet;
    try {
        sheet = zelny::readCsv(content, "fuzz.csv");
    } catch (const zelny::EZelnyError&) {
        return 0;
    }
    for (int index = 0; index < 3; ++index) {
        try {
            const auto r =
                zelny::ImportSheet(dm, index, sheet, {zelny::ImportMode::Replace, (size & 1) != 0});
            if (!r.applied && !dm.TableByIndex(index)->isEmpty()) __builtin_trap();
        } catch (const zelny::EZelnyError&) {
            if (!dm.TableByIndex(index)->isEmpty()) __builtin_trap();
        }
        dm.TableByIndex(index)->clear();
    }
    return 0;
}
