// The XLSX reader and the import on arbitrary file content.
#include "SheetImportTarget.h"
#include "exchange/XlsxReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    return zelny::fuzzing::importSheetOf(content, size,
                                         [](std::string_view c) { return zelny::readXlsx(c, "fuzz.xlsx"); });
}
