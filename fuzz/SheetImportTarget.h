#pragma once
// The import of a sheet read from arbitrary file content by the reader
// given: whatever the file holds, an import either fills the table or leaves
// it as it was.
#include "common/Errors.h"
#include "exchange/SpreadsheetImport.h"

#include <cstddef>
#include <string_view>

namespace zelny::fuzzing {

template <class Reader> int importSheetOf(std::string_view content, std::size_t size, Reader read) {
    ModelProfile profile(ModelConfig{KindA275, 0, true});
    TDM dm(profile);
    Sheet sheet;
    try {
        sheet = read(content);
    } catch (const EZelnyError&) {
        return 0;
    }
    for (int index = 0; index < 3; ++index) {
        try {
            const auto r = ImportSheet(dm, index, sheet, {ImportMode::Replace, (size & 1) != 0});
            if (!r.applied && !dm.TableByIndex(index)->isEmpty()) __builtin_trap();
        } catch (const EZelnyError&) {
            if (!dm.TableByIndex(index)->isEmpty()) __builtin_trap();
        }
        dm.TableByIndex(index)->clear();
    }
    return 0;
}

} // namespace zelny::fuzzing
