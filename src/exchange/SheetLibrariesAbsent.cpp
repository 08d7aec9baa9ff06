// The spreadsheet readers and the XLSX writer of a build without libcsv,
// libxlsxwriter, libzip and expat (the Windows build): each refuses with a
// message, so the person learns why rather than getting an empty sheet.
// Writing CSV needs no library and stays.
#include "common/Errors.h"
#include "exchange/CsvReader.h"
#include "exchange/XlsxReader.h"
#include "exchange/XlsxWriter.h"

namespace zelny {

Sheet readCsv(std::string_view, const std::string&) {
    throw EZelnyError("Odczyt arkuszy CSV jest niedostępny w tej wersji programu.");
}

Sheet readXlsx(std::string_view, const std::string&) {
    throw EZelnyError("Odczyt arkuszy XLSX jest niedostępny w tej wersji programu.");
}

void writeXlsx(const Sheet&, const std::string&, const std::string&) {
    throw EZelnyError("Zapis arkuszy XLSX jest niedostępny w tej wersji programu.");
}

} // namespace zelny
