// Importing 3500 codes from a CSV and from an XLSX file (reading the file,
// judging every row, filling the editor's table), and exporting them.
#include "data/TDM.h"
#include "exchange/SpreadsheetExport.h"
#include "exchange/SpreadsheetImport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

using namespace zelny;

namespace {

// The names carry non-ASCII letters, so the files hold more than plain ASCII. RodzajCeny
// alternates: odd codes get "0" and even codes get "1".
struct Codes {
    ModelProfile profile{ModelConfig{KindA275, 0, true}};
    TDM dm{profile};

    Codes() {
        for (int n = 1; n <= 3500; ++n) {
            dm.MDKody.append();
            dm.MDKody.setInteger("Numer", n);
            dm.MDKody.setString("Nazwa", "Kod żółty " + std::to_string(n));
            dm.MDKody.setInteger("Grupa", n % 30 + 1);
            dm.MDKody.setText("Cena", std::to_string(n) + ",99");
            dm.MDKody.setString("RodzajCeny", n % 2 ? "0" : "1");
            dm.MDKody.post();
        }
    }
};

// The csv and xlsx runs differ only in this extension.
std::string benchFile(const char* extension) {
    return (std::filesystem::temp_directory_path() / ("zelny-bench-" + std::to_string(getpid()) + extension))
        .string();
}

void Import3500(benchmark::State& state, const char* extension) {
    const std::string path = benchFile(extension);
    {
        // The source table lives only long enough to write the file. Import then fills a separate,
        // fresh table.
        Codes source;
        ExportTable(source.dm.MDKody, 1, path, false);
    }
    Codes target;
    for (auto _ : state) {
        // Every iteration reads the file again and imports in Replace mode. The check expects all
        // 3500 codes to be added on each pass.
        const ImportResult r = ImportSheet(target.dm, 1, readSheetFile(path), {ImportMode::Replace, false});
        if (r.added != 3500) state.SkipWithError("not every code was imported");
    }
    // File size of the exported sheet, for comparing the two formats.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(Import3500, csv, ".csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import3500, xlsx, ".xlsx")->Unit(benchmark::kMillisecond);

void Export3500(benchmark::State& state, const char* extension) {
    const std::string path = benchFile(extension);
    Codes source;
    // Each iteration rewrites the same file.
    for (auto _ : state)
        ExportTable(source.dm.MDKody, 1, path, true);
    std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(Export3500, csv, ".csv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Export3500, xlsx, ".xlsx")->Unit(benchmark::kMillisecond);

} // namespace
