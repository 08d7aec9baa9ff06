// Receiving over a pseudo-terminal: the port reads up to 250 bytes per system
// call and hands them out one at a time, so a block costs a handful of calls,
// not one per byte.
#include "serial/Clock.h"
#include "serial/PortInterface.h"
#include "serial/SerialPortPosix.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string>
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

} // namespace
