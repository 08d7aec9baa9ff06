// zelny4-cli sending a 3500-code document to zelny4-sim pacing its line at
// 19200 baud: the whole table (which also makes the register's state known),
// then the same document with 20 prices changed, sent as changes only.
#include "SampleDocument.h"
#include "docfile/Document.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zelny;

std::string bin() {
    return std::getenv("ZELNY_BIN") ? std::getenv("ZELNY_BIN") : "bin";
}

// The paced virtual register on a link in dir, for the life of the object.
class PacedSim {
public:
    explicit PacedSim(const fs::path& dir) : port_((dir / "kasa-port").string()) {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string program = bin() + "/zelny4-sim";
            execl(program.c_str(), "zelny4-sim", "--model", "275", "--pace", "--baud", "19200", "--link",
                  port_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && !fs::exists(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~PacedSim() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    PacedSim(const PacedSim&) = delete;
    PacedSim& operator=(const PacedSim&) = delete;
    const std::string& port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::string port_;
};

// One zelny4-cli send; seconds it took, negative when it failed.
double send(const fs::path& dir, const std::string& port, const char* document, const char* mode) {
    const std::string cmd = "cd '" + dir.string() + "' && XDG_CONFIG_HOME=config XDG_DATA_HOME=data '" + bin() +
                            "/zelny4-cli' send kody " + document + " " + mode +
                            " --model 275 --baud 19200 --port '" + port + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(cmd.c_str());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return status == 0 ? took.count() : -1;
}

void saveDocument(const fs::path& path, int changedPrices) {
    ModelProfile profile({KindA275, 0, true});
    TDM dm(profile);
    DocumentFile doc(dm, NumberFormat::withDecimal(','));
    bench::fillSampleDocument(dm, 0);
    for (int i = 0; i < changedPrices; ++i) {
        dm.MDKody.gotoBookmark(dm.MDKody.bookmarkAt(i * 170));
        dm.MDKody.edit();
        dm.MDKody.setText("Cena", "0,50");
        dm.MDKody.post();
    }
    doc.SaveDocument(path.string(), SectionCodes);
}

void FullThenChangedSend3500(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("zelny-bench-changed-" + std::to_string(getpid()));
    fs::create_directories(dir);
    saveDocument(dir / "pelny.ZTX", 0);
    saveDocument(dir / "zmiany.ZTX", 20);
    double full = 0, changed = 0;
    for (auto _ : state) {
        fs::remove_all(dir / "data"); // nothing known of the register yet
        PacedSim sim(dir);
        full = send(dir, sim.port(), "pelny.ZTX", "--changed-or-full");
        changed = send(dir, sim.port(), "zmiany.ZTX", "--changed");
        if (full < 0 || changed < 0) state.SkipWithError("zelny4-cli send failed (ZELNY_BIN?)");
    }
    state.counters["full_s"] = full;
    state.counters["changed_s"] = changed;
    fs::remove_all(dir);
}
BENCHMARK(FullThenChangedSend3500)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
