#include "sim/VirtualRegister.h"

#include "sim/DemoSales.h"
#include "sim/RegisterLoop.h"
#include "sim/StateFile.h"

#include <filesystem>
#include <random>

namespace zelny::sim {

namespace {

const LogFunction kQuiet = [](const std::string&) {};

} // namespace

VirtualRegister::VirtualRegister(SimOptions options) : options_(std::move(options)) {
    std::error_code ec;
    const bool firstStart = options_.stateFile.empty() || !std::filesystem::exists(options_.stateFile, ec);
    memory_ = std::make_unique<RegisterMemory>(prepareMemory(options_, kQuiet));
    if (firstStart) {
        fillDemoStock(*memory_);
        std::mt19937 random(options_.seed ? *options_.seed : std::random_device{}());
        fillDemoSales(*memory_, random);
        // A register whose tables could not be kept is refused at once,
        // rather than losing what is sent to it at the end.
        if (!options_.stateFile.empty()) {
            std::filesystem::create_directories(std::filesystem::path(options_.stateFile).parent_path(), ec);
            saveState(*memory_, options_.stateFile);
        }
    }
    line_ = std::make_unique<PtyLine>();
    thread_ = std::thread([this] { serveLine(*line_, *memory_, options_, [this] { return stop_.load(); }, kQuiet); });
}

VirtualRegister::~VirtualRegister() {
    stop_ = true;
    thread_.join();
}

} // namespace zelny::sim
