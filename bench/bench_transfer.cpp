// 3500 codes sent to and read from zelny4-sim pacing its line at 19200 baud.
// The engine talks to the register through a relay on a second
// pseudo-terminal that counts the bytes each way, so the report can set the
// total time against the line's own: the wire time of those bytes (11 bits a
// character), the pauses the protocol mandates (every sleep the engine asks
// of its clock) and the register's minimum answer time (20 ms after a short
// PC packet). Engine CPU time is the running thread's own.
#include "common/Cp1250.h"
#include "engine/EngineRun.h"
#include "engine/Transmission.h"
#include "serial/Clock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zelny;

constexpr int kBaud = 19200;
constexpr int kCodes = 3500;

double wireSeconds(std::uint64_t bytes) {
    return static_cast<double>(bytes) * 11.0 / kBaud;
}

// Counts the pauses the engine sleeps; time itself is the machine's.
class PauseCountingClock final : public Clock {
public:
    std::uint32_t tick() override { return real_.tick(); }
    void sleep(std::uint32_t ms) override {
        paused += ms;
        real_.sleep(ms);
    }
    std::uint64_t paused = 0;

private:
    SystemClock real_;
};

// zelny4-sim with --pace, reached through a relay pty whose slave the engine
// opens.
class PacedRegister {
public:
    PacedRegister() {
        const std::string bin = std::getenv("ZELNY_BIN") ? std::getenv("ZELNY_BIN") : "bin";
        simLink_ = (fs::temp_directory_path() / ("zelny4-bench-" + std::to_string(getpid()))).string();
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execl((bin + "/zelny4-sim").c_str(), "zelny4-sim", "--model", "275", "--pace", "--baud",
                  std::to_string(kBaud).c_str(), "--link", simLink_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && !fs::exists(simLink_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        simFd_ = open(simLink_.c_str(), O_RDWR | O_NOCTTY);
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (simFd_ < 0 || master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        termios raw{};
        tcgetattr(simFd_, &raw);
        cfmakeraw(&raw);
        tcsetattr(simFd_, TCSANOW, &raw);
        enginePort_ = ptsname(master_);
        relay_ = std::thread([this] { run(); });
    }
    ~PacedRegister() {
        stop_ = true;
        if (relay_.joinable()) relay_.join();
        if (simFd_ >= 0) close(simFd_);
        if (master_ >= 0) close(master_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return !enginePort_.empty(); }
    const std::string& enginePort() const { return enginePort_; }

    std::atomic<std::uint64_t> pcBytes{0}, registerBytes{0};
    std::atomic<std::uint64_t> turnaroundUs{0}; // beyond the wire time of the PC's packet

private:
    void run() {
        std::uint64_t pending = 0; // PC bytes since the register last answered
        char buf[512];
        while (!stop_) {
            pollfd fds[2] = {{master_, POLLIN, 0}, {simFd_, POLLIN, 0}};
            if (poll(fds, 2, 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0) {
                    pcBytes += static_cast<std::uint64_t>(n);
                    pending += static_cast<std::uint64_t>(n);
                    (void)!write(simFd_, buf, static_cast<std::size_t>(n));
                }
            } else if (fds[0].revents & (POLLHUP | POLLERR)) {
                // The engine has closed its port between runs.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = read(simFd_, buf, sizeof buf);
                if (n > 0) {
                    registerBytes += static_cast<std::uint64_t>(n);
                    if (pending) {
                        const double wireUs = wireSeconds(pending) * 1e6;
                        if (wireUs < 20000) turnaroundUs += static_cast<std::uint64_t>(20000 - wireUs);
                        pending = 0;
                    }
                    (void)!write(master_, buf, static_cast<std::size_t>(n));
                }
            }
        }
    }

    pid_t pid_ = -1;
    int simFd_ = -1, master_ = -1;
    std::string simLink_, enginePort_;
    std::thread relay_;
    std::atomic<bool> stop_{false};
};

PacedRegister& pacedRegister() {
    static PacedRegister reg;
    return reg;
}

std::string exchangeFile(const char* name) {
    return (fs::temp_directory_path() / ("zelny4-bench-" + std::to_string(getpid()) + "-" + name)).string();
}

struct ThreadCpu {
    double user = 0, system = 0;
};

// The calling thread's CPU time, split into user and system time.
ThreadCpu threadCpu() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

void runTransfer(benchmark::State& state, const std::string& file, const char* tail) {
    PacedRegister& reg = pacedRegister();
    if (!reg.ready()) {
        state.SkipWithError("zelny4-sim cannot be reached (ZELNY_BIN?)");
        return;
    }
    for (auto _ : state) {
        PauseCountingClock clock;
        Engine engine(nullptr, clock);
        const std::uint64_t pc0 = reg.pcBytes, reg0 = reg.registerBytes, turn0 = reg.turnaroundUs;
        const ThreadCpu cpu0 = threadCpu();
        const auto start = std::chrono::steady_clock::now();
        engine.BeginSession();
        const EngineRunResult r =
            engine.EngineRun(RunParameters(kBaud, "/F\"" + file + "\" " + tail), reg.enginePort());
        const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const ThreadCpu cpu1 = threadCpu();
        const double user = cpu1.user - cpu0.user, system = cpu1.system - cpu0.system;
        if (r.code != 0) {
            state.SkipWithError(("engine: " + fromCp1250(r.message)).c_str());
            return;
        }
        // Let the relay hand on the register's last bytes before counting.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double wire = wireSeconds(reg.pcBytes - pc0 + reg.registerBytes - reg0);
        const double pauses = static_cast<double>(clock.paused) / 1000.0;
        const double turnaround = static_cast<double>(reg.turnaroundUs - turn0) / 1e6;
        state.counters["total_s"] = total;
        state.counters["wire_s"] = wire;
        state.counters["pauses_s"] = pauses;
        state.counters["register_turnaround_s"] = turnaround;
        state.counters["total_per_wire_and_pauses"] = total / (wire + pauses);
        state.counters["total_per_line_time"] = total / (wire + pauses + turnaround);
        const double received = static_cast<double>(reg.registerBytes - reg0);
        state.counters["engine_cpu_ms"] = (user + system) * 1000.0;
        state.counters["engine_sys_ms"] = system * 1000.0;
        state.counters["engine_cpu_us_per_received_byte"] = (user + system) * 1e6 / received;
        state.counters["bytes_sent"] = static_cast<double>(reg.pcBytes - pc0);
        state.counters["bytes_received"] = received;
    }
}

void BM_Send3500Codes(benchmark::State& state) {
    const std::string file = exchangeFile("kody.txt");
    {
        std::ofstream out(file, std::ios::binary);
        for (int n = 1; n <= kCodes; ++n) {
            char line[64];
            std::snprintf(line, sizeof line, "%4d,%2d,00,%9.2f,%-16s,\r\n", n, n % 30 + 1, n / 100.0,
                          ("Kod " + std::to_string(n)).c_str());
            out << line;
        }
    }
    runTransfer(state, file, "/T11 /AABDE /XD");
    fs::remove(file);
}

void BM_Read3500Codes(benchmark::State& state) {
    const std::string file = exchangeFile("odczyt.txt");
    runTransfer(state, file, "/T11 /AABDEI /XU");
    fs::remove(file);
}

} // namespace

// The read takes what the send left in the register: keep this order.
BENCHMARK(BM_Send3500Codes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Read3500Codes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
