// The recovery document of a full code table (3500 codes): one write as the
// program makes it after an edit, and the longest pause of an event loop
// that makes such writes while a 1 ms timer stands for the typing. The
// second needs the UI library and is built with it.
#include "app/DocumentFiles.h"
#include "app/Recovery.h"

#include "SampleDocument.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

#ifdef ZELNY_BENCH_EVENT_LOOP
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#endif

using namespace zelny;

namespace {

struct Data {
    ModelProfile profile{ModelConfig{KindA275, 0, true}};
    TDM dm{profile};
    DocumentFiles documents{dm, NumberFormat::withDecimal(',')};
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zelny-bench-recovery-" + std::to_string(getpid()));
    RecoveryFile recovery{(folder / "odzysk.ztx").string(), documents, dm};

    Data() {
        bench::fillSampleDocument(dm);
        dm.Modified = true;
    }
    ~Data() { std::filesystem::remove_all(folder); }

    // One typed price, as the grid stores it.
    void edit(int n) {
        dm.MDKody.moveTo(n % 3500);
        dm.MDKody.edit();
        dm.MDKody.setText("Cena", std::to_string(n % 1000) + ",50");
        dm.MDKody.post();
    }
};

void WriteRecovery3500(benchmark::State& state) {
    Data d;
    int n = 0;
    auto now = RecoverySchedule::Clock::now();
    for (auto _ : state) {
        d.edit(++n);
        d.recovery.step(now); // due: a change, and the interval has passed
        now += RecoverySchedule::kInterval;
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(d.folder / "odzysk.ztx"));
}
BENCHMARK(WriteRecovery3500)->Unit(benchmark::kMillisecond);

#ifdef ZELNY_BENCH_EVENT_LOOP
// The program's wiring: a timer on the event loop gives the recovery its
// chance; here every chance writes. The longest gap between two ticks of a
// 1 ms timer is the longest the typing could wait.
void EventLoopPauseWhileWriting(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    Data d;
    for (auto _ : state) {
        qint64 longest = 0;
        int writes = 0;
        QElapsedTimer since;
        QTimer typing;
        typing.setInterval(1);
        QObject::connect(&typing, &QTimer::timeout, [&] {
            longest = std::max(longest, since.nsecsElapsed());
            since.restart();
        });
        QTimer recoveryTimer;
        recoveryTimer.setInterval(50);
        auto now = RecoverySchedule::Clock::now();
        QObject::connect(&recoveryTimer, &QTimer::timeout, [&] {
            d.edit(writes);
            now += RecoverySchedule::kInterval;
            d.recovery.step(now);
            if (++writes == 20) app.quit();
        });
        since.start();
        typing.start();
        recoveryTimer.start();
        app.exec();
        state.SetIterationTime(static_cast<double>(longest) / 1e9);
        state.counters["longest_pause_ms"] = static_cast<double>(longest) / 1e6;
    }
}
BENCHMARK(EventLoopPauseWhileWriting)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
#endif

} // namespace
