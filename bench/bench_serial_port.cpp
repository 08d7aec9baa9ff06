// Receiving over a pseudo-terminal: the port reads up to 250 bytes per system
// call and hands them out one at a time, so a block costs a handful of calls,
// not one per byte. The paced read sets the reading thread's CPU time and its
// wakes against a line that delivers one character at a time at 19200 baud,
// as a register does.
#include "serial/Clock.h"
#include "serial/PortInterface.h"
#include "serial/SerialPortPosix.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

class QuietReporter final : public zelny::PortReporter {
public:
    void showLine(std::string_view) override {}
    void showEvent(int) override {}
};

void BM_ReadBlockLine(benchmark::State& state) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    QuietReporter reporter;
    zelny::SystemClock clock;
    zelny::SerialPortPosix port(reporter, ptsname(master));
    zelny::PortInterface line(port, clock);
    if (!line.PortOpen(1, 19200)) {
        state.SkipWithError("pseudo-terminal cannot be opened");
        return;
    }
    const std::string block = std::string(static_cast<std::size_t>(state.range(0)), 'A') + "\r";
    for (auto _ : state) {
        state.PauseTiming();
        if (write(master, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            state.SkipWithError("write failed");
        state.ResumeTiming();
        if (!line.PortReadLine()) state.SkipWithError("line not complete");
        benchmark::DoNotOptimize(line.LineBuffer().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
    line.PortClose();
    close(master);
}
BENCHMARK(BM_ReadBlockLine)->Arg(60)->Arg(200);

struct ThreadUsage {
    double cpuSeconds = 0;
    long wakes = 0; // voluntary context switches: each time the thread slept and was woken
};

ThreadUsage threadUsage() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw};
}

// A block of 60 characters and CR written one character at a time at the
// pace of 19200 baud (11 bits a character), read with PortReadLine as the
// receiving link does. Reports the reader's CPU time per byte, its share of
// a core, its wakes per byte and how long after the CR arrived the line was
// complete.
void BM_ReadPacedLine19200(benchmark::State& state) {
    using SteadyClock = std::chrono::steady_clock;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    QuietReporter reporter;
    zelny::SystemClock clock;
    zelny::SerialPortPosix port(reporter, ptsname(master));
    zelny::PortInterface line(port, clock);
    if (!line.PortOpen(1, 19200)) {
        state.SkipWithError("pseudo-terminal cannot be opened");
        return;
    }
    const std::string block = std::string(60, 'A') + "\r";
    const auto characterTime = std::chrono::microseconds(11 * 1000000 / 19200);
    double cpu = 0, wall = 0, latency = 0;
    long wakes = 0;
    for (auto _ : state) {
        SteadyClock::time_point crWritten;
        std::thread writer([&] {
            auto next = SteadyClock::now();
            for (const char c : block) {
                std::this_thread::sleep_until(next);
                if (c == '\r') crWritten = SteadyClock::now();
                if (write(master, &c, 1) != 1) return;
                next += characterTime;
            }
        });
        const ThreadUsage before = threadUsage();
        const auto start = SteadyClock::now();
        while (!line.PortReadLine()) {
        }
        const auto end = SteadyClock::now();
        const ThreadUsage after = threadUsage();
        writer.join();
        line.ClearLineBuffer();
        cpu += after.cpuSeconds - before.cpuSeconds;
        wakes += after.wakes - before.wakes;
        wall += std::chrono::duration<double>(end - start).count();
        latency += std::chrono::duration<double>(end - crWritten).count();
    }
    const double bytes = static_cast<double>(state.iterations() * block.size());
    state.counters["cpu_us_per_byte"] = cpu * 1e6 / bytes;
    state.counters["core_percent"] = 100.0 * cpu / wall;
    state.counters["wakes_per_byte"] = static_cast<double>(wakes) / bytes;
    state.counters["line_end_latency_ms"] = latency * 1000.0 / static_cast<double>(state.iterations());
    line.PortClose();
    close(master);
}
BENCHMARK(BM_ReadPacedLine19200)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
