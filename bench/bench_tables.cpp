// Whole-table walks over a full code table: they must grow linearly with
// the number of records.
#include "data/TDM.h"

#include <benchmark/benchmark.h>

using namespace zelny;

namespace {

// The code count comes from the benchmark argument. Groups default to none, so the check
// benchmarks run on codes alone.
struct Data {
    ModelProfile profile{ModelConfig{KindA277, 0, true}};
    TDM dm{profile};

    explicit Data(int codes, int groups = 0) {
        for (int g = 1; g <= groups; ++g) {
            dm.MDGrupy.append();
            dm.MDGrupy.setInteger("Numer", g);
            dm.MDGrupy.setString("Nazwa", "GRUPA " + std::to_string(g));
            dm.MDGrupy.post();
        }
        for (int n = 1; n <= codes; ++n) {
            dm.MDKody.append();
            dm.MDKody.setInteger("Numer", n);
            // Group numbers 1 to 30 are set even when no groups were created.
            dm.MDKody.setInteger("Grupa", n % 30 + 1);
            // Every tenth name repeats another after normalising.
            dm.MDKody.setString("Nazwa",
                                (n % 10 == 0 ? "Kod-" + std::to_string(n - 1) : "Kod " + std::to_string(n)));
            // For example, code 10 is named "Kod-9", which pairs with code 9's "Kod 9".
            dm.MDKody.post();
        }
    }
};

void CheckAllCodes(benchmark::State& state) {
    Data d(static_cast<int>(state.range(0)));
    // Forwards CheckAll's raise flag to the per-record code check.
    const RecordCheck check = [&](bool raise) { return d.dm.CheckCodeRecord(raise); };
    for (auto _ : state)
        d.dm.CheckAll(d.dm.MDKody, nullptr, check);
    state.SetComplexityN(state.range(0));
}
// A multiplier of 2 between 437 and 3500 gives the sizes 437, 512, 1024, 2048 and 3500, which are
// fitted to a linear curve.
BENCHMARK(CheckAllCodes)->RangeMultiplier(2)->Range(437, 3500)->Complexity(benchmark::oN);

void CheckAllSelection(benchmark::State& state) {
    Data d(static_cast<int>(state.range(0)));
    std::vector<Bookmark> selection;
    // Bookmarks are collected last record first, so the selection reaches CheckAll out of table
    // order.
    for (int r = d.dm.MDKody.recordCount() - 1; r >= 0; --r)
        selection.push_back(d.dm.MDKody.bookmarkAt(r));
    const RecordCheck check = [&](bool raise) { return d.dm.CheckCodeRecord(raise); };
    for (auto _ : state)
        d.dm.CheckAll(d.dm.MDKody, &selection, check);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(CheckAllSelection)->RangeMultiplier(2)->Range(437, 3500)->Complexity(benchmark::oN);

void ScanDuplicateNames(benchmark::State& state) {
    // Thirty groups, so that both scopes have records to scan.
    Data d(static_cast<int>(state.range(0)), 30);
    int left = 0;
    for (auto _ : state)
        left = d.dm.ScanDuplicateNames(ScopeGroups | ScopeCodes);
    benchmark::DoNotOptimize(left);
    // The count returned by the last scan.
    state.counters["left"] = left;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ScanDuplicateNames)->RangeMultiplier(2)->Range(437, 3500)->Complexity(benchmark::oN);

} // namespace
