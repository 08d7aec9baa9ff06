// A build without the spreadsheet libraries (the Windows build): reading a
// sheet and writing XLSX say why they cannot, and touch no file; CSV export,
// which needs no library, still works.
#include "common/Errors.h"
#include "exchange/SpreadsheetExport.h"
#include "exchange/SpreadsheetImport.h"
#include "support/DocFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EZelnyError& e) {
        return e.what();
    }
    return "<bez błędu>";
}

TEST(SheetLibrariesAbsent, ReadingAndXlsxWritingAreRefusedWithAMessageCsvExportWorks) {
    const fs::path dir = scratchFolder("sheets-absent");
    writeBytes(dir / "kody.csv", "Numer;Nazwa\n7;Chleb\n");
    writeBytes(dir / "kody.xlsx", "PK");
    EXPECT_EQ(messageOf([&] { readSheetFile((dir / "kody.csv").string()); }),
              "Odczyt arkuszy CSV jest niedostępny w tej wersji programu.");
    EXPECT_EQ(messageOf([&] { readSheetFile((dir / "kody.xlsx").string()); }),
              "Odczyt arkuszy XLSX jest niedostępny w tej wersji programu.");

    DocFixture f;
    f.code(7, "Chleb", 1, "0.99");
    EXPECT_EQ(messageOf([&] { ExportTable(f.dm.MDKody, 1, (dir / "wynik.xlsx").string(), false); }),
              "Zapis arkuszy XLSX jest niedostępny w tej wersji programu.");
    EXPECT_FALSE(fs::exists(dir / "wynik.xlsx"));
    ExportTable(f.dm.MDKody, 1, (dir / "wynik.csv").string(), false);
    EXPECT_NE(readBytes(dir / "wynik.csv").find("Chleb"), std::string::npos);
    fs::remove_all(dir);
}

} // namespace
