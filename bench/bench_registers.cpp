// 1000 codes sent to 8 registers at once against the same sent to one: each
// register is a zelny4-sim of its own pacing its line at 19200 baud, reached
// through its own pseudo-terminal. Reports the wall time of both, their
// ratio (8 registers should take hardly longer than one) and the CPU time
// this process (every engine thread) spent during the 8-register run as a
// share of one core.
#include "data/TDM.h"
#include "docfile/Document.h"
#include "registers/RegisterJobs.h"
#include "registers/RegisterRun.h"
#include "SampleDocument.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zelny;

// Fewer codes than the 3500 the other benchmarks use, since each one crosses eight paced lines.
constexpr int kCodes = 1000;

// A paced zelny4-sim on a link of its own in the temporary folder.
class PacedSim {
public:
    // The index keeps the eight links apart, and the process id keeps runs apart.
    explicit PacedSim(int index) {
        const std::string bin = std::getenv("ZELNY_BIN") ? std::getenv("ZELNY_BIN") : "bin";
        link_ = (fs::temp_directory_path() /
                 ("zelny4-bench-kasa-" + std::to_string(getpid()) + "-" + std::to_string(index)))
                    .string();
        pid_ = fork();
        if (pid_ == 0) {
            // The child's standard output goes to /dev/null so the simulator's output does not mix
            // with the benchmark report.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execl((bin + "/zelny4-sim").c_str(), "zelny4-sim", "--model", "277", "--pace", "--baud", "19200",
                  "--link", link_.c_str(), static_cast<char*>(nullptr));
            // Reached only when execl fails; no link then appears, and ready() reports false.
            _exit(127);
        }
        // Waits up to 100 × 50 ms = 5 s for the simulator to create its link.
        for (int i = 0; i < 100 && !fs::exists(link_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Terminates and reaps the child so that no simulator outlives the benchmark.
    ~PacedSim() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool ready() const { return fs::exists(link_); }
    const std::string& port() const { return link_; }

private:
    pid_t pid_ = -1;
    std::string link_;
};

// RUSAGE_SELF counts user and system time across every thread of this process, so the engine's
// worker threads are included.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
    double wall = 0, cpu = 0;
    bool ok = true;
};

// Builds a fresh host and run for each call and times only run.run. ok stays true only if every
// outcome is ok, and also when there are no outcomes.
Timing sendToRegisters(const std::vector<RegisterEntry>& registers, const std::string& document) {
    VirtualRegisterHost host;
    RegisterRun run(registers, host);
    const NumberFormat numbers = NumberFormat::withDecimal(',');
    const double cpuBefore = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto outcomes = run.run(sendTableWork(document, 1, numbers));
    Timing t;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    t.cpu = cpuSeconds() - cpuBefore;
    for (const RegisterOutcome& o : outcomes)
        t.ok = t.ok && o.ok;
    return t;
}

void BM_EightRegistersAgainstOne(benchmark::State& state) {
    const std::string document = (fs::temp_directory_path() / ("zelny4-bench-kasy-" + std::to_string(getpid()) + ".ztx")).string();
    {
        ModelProfile profile(ModelConfig{KindA277, 0, true});
        TDM dm(profile);
        bench::fillSampleDocument(dm, 30, kCodes);
        DocumentFile(dm, NumberFormat::withDecimal(',')).SaveDocument(document, SectionCodes);
    }
    std::vector<std::unique_ptr<PacedSim>> sims;
    std::vector<RegisterEntry> registers;
    for (int i = 0; i < 8; ++i) {
        sims.push_back(std::make_unique<PacedSim>(i));
        // On the first simulator that fails to start, the function returns, and the unique_ptrs
        // stop the ones already started.
        if (!sims.back()->ready()) {
            state.SkipWithError("zelny4-sim did not start (set ZELNY_BIN)");
            return;
        }
        // Each register sits on its own simulator's link at 19200 baud, model 277.
        registers.push_back({"Kasa " + std::to_string(i + 1), sims.back()->port(), 19200, "277", true, 1});
    }
    for (auto _ : state) {
        // One register first, then all eight, sending the same document.
        const Timing one = sendToRegisters({registers.front()}, document);
        const Timing eight = sendToRegisters(registers, document);
        if (!one.ok || !eight.ok) {
            state.SkipWithError("a register refused the codes");
            break;
        }
        state.SetIterationTime(eight.wall);
        state.counters["one_register_s"] = one.wall;
        state.counters["eight_registers_s"] = eight.wall;
        // For example, one register taking 10 s and eight taking 11 s gives 1.1.
        state.counters["wall_ratio"] = eight.wall / one.wall;
        // For example, 2 s of CPU time during an 11 s run gives about 18 %. Threads running in
        // parallel can push this above 100.
        state.counters["cpu_percent_of_one_core"] = 100.0 * eight.cpu / eight.wall;
        state.counters["cpu_percent_one_register"] = 100.0 * one.cpu / one.wall;
    }
    fs::remove(document);
}

} // namespace

// A single iteration, because each one spends seconds on paced lines. The manual time is the
// eight-register wall time.
BENCHMARK(BM_EightRegistersAgainstOne)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
