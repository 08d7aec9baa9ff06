// Saving and loading a document with a full code table (3500 codes).
#include "docfile/Document.h"

#include "SampleDocument.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

using namespace zelny;

namespace {

// Shared fixture. The members must stay in this order, because each is built from the one above it
// and members initialise in declaration order. The path carries the process id so that parallel
// runs never share a file.
struct Data {
    ModelProfile profile{ModelConfig{KindA275, 0, true}};
    TDM dm{profile};
    DocumentFile doc{dm, NumberFormat::withDecimal(',')};
    std::string path =
        (std::filesystem::temp_directory_path() / ("zelny-bench-" + std::to_string(getpid()) + ".ZTX"))
            .string();

    // The defaults fill 30 groups and 3500 codes.
    Data() { bench::fillSampleDocument(dm); }
    // Removes the file the save and load benchmarks write.
    ~Data() { std::filesystem::remove(path); }
};

void SaveDocument3500(benchmark::State& state) {
    Data d;
    // Each iteration overwrites the same file, so the byte counter gives the size of one saved
    // document.
    for (auto _ : state)
        d.doc.SaveDocument(d.path, SectionGroups | SectionCodes);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(d.path));
}
BENCHMARK(SaveDocument3500)->Unit(benchmark::kMillisecond);

void LoadDocument3500(benchmark::State& state) {
    Data d;
    // Saved once before the loop, so every timed load reads the same file.
    d.doc.SaveDocument(d.path, SectionGroups | SectionCodes);
    for (auto _ : state)
        d.doc.LoadDocument(d.path, SectionGroups | SectionCodes, true);
    // The record count after the last load shows whether all 3500 codes came back.
    state.counters["codes"] = d.dm.MDKody.recordCount();
}
BENCHMARK(LoadDocument3500)->Unit(benchmark::kMillisecond);

// The same without the file system: the conversions alone.
void SaveContent3500(benchmark::State& state) {
    Data d;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.doc.saveContent(SectionGroups | SectionCodes));
}
BENCHMARK(SaveContent3500)->Unit(benchmark::kMillisecond);

void LoadContent3500(benchmark::State& state) {
    Data d;
    // Built once, outside the timing, so each iteration measures parsing the same text.
    const std::string content = d.doc.saveContent(SectionGroups | SectionCodes);
    for (auto _ : state)
        d.doc.loadContent(content, d.path, SectionGroups | SectionCodes, true);
}
BENCHMARK(LoadContent3500)->Unit(benchmark::kMillisecond);

} // namespace
