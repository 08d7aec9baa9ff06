// zelny4-sim: a virtual register on a pseudo-terminal. Prints the path of the
// terminal the PC opens as its serial port, then answers the link protocol
// until SIGINT or SIGTERM (or, with --once, after one complete transmission).
#include "common/Errors.h"
#include "sim/PtyLine.h"
#include "sim/RegisterLoop.h"
#include "sim/SimOptions.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <vector>

using namespace zelny;
using namespace zelny::sim;

namespace {

// Written only by the signal handler and read by serveLine's stop callback; sig_atomic_t is the
// type a handler may write.
volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) {
    stopRequested = 1;
}

void installSignals() {
    // sa_flags stays zero, so without SA_RESTART a slow system call interrupted by the signal
    // fails with EINTR instead of resuming.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

LogFunction makeLog(bool verbose) {
    // Without --verbose every message is dropped.
    if (!verbose) return [](const std::string&) {};
    return [](const std::string& line) {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        // The millisecond part of the time, e.g. 14:03:07 and 45 ms print as "14:03:07.045".
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%H:%M:%S", std::localtime(&seconds));
        std::fprintf(stderr, "%s.%03d %s\n", stamp, static_cast<int>(ms), line.c_str());
    };
}

// A link at the given path to the slave; an older link there is replaced,
// anything else there is left alone.
void makeLink(const std::filesystem::path& link, const std::string& target) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(link, error);
    // A missing path gives a status that does not exist, so only an existing file that is not a
    // link stops here.
    if (std::filesystem::exists(status) && !std::filesystem::is_symlink(status))
        throw EZelnyError("Pod ścieżką " + link.string() + " jest już plik, który nie jest dowiązaniem");
    // The pid in the temporary name keeps two simulators pointed at the same link from sharing one
    // temporary file.
    const std::filesystem::path temporary = link.string() + ".tmp" + std::to_string(::getpid());
    std::filesystem::remove(temporary, error);
    std::filesystem::create_symlink(target, temporary, error);
    // rename replaces an older link in one step, so the link path never goes missing in between.
    if (!error) std::filesystem::rename(temporary, link, error);
    if (error) {
        std::filesystem::remove(temporary);
        throw EZelnyError("Nie można utworzyć dowiązania " + link.string() + ": " + error.message());
    }
}

void removeLink(const std::filesystem::path& link, const std::string& target) {
    std::error_code error;
    // Removed only while it still points at this run's slave, so a link another run has taken over
    // stays in place.
    if (std::filesystem::is_symlink(link, error) && std::filesystem::read_symlink(link, error) == target)
        std::filesystem::remove(link, error);
}

int run(const SimOptions& options) {
    const LogFunction log = makeLog(options.verbose);
    RegisterMemory memory = prepareMemory(options, log);

    PtyLine line;
    if (!options.linkPath.empty()) makeLink(options.linkPath, line.slavePath());
    // endl flushes, so a program reading the output sees the port path before the register loop
    // starts.
    std::cout << line.slavePath() << std::endl;
    log("kasa " + options.model.name + " nr " + std::to_string(options.registerNumber) + " na " +
        line.slavePath());

    // Blocks until the stop callback reports a signal or serveLine ends on its own.
    serveLine(line, memory, options, [] { return stopRequested != 0; }, log);
    if (!options.linkPath.empty()) removeLink(options.linkPath, line.slavePath());
    log("koniec pracy");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    SimOptions options;
    try {
        // Everything after the program name is handed to the parser.
        options = parseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EZelnyError& e) {
        std::cerr << "zelny4-sim: " << e.what() << "\n" << kSimUsage;
        // Exit codes are 2 for a bad command line, 0 for --help or a normal end, and 1 for an
        // error while running.
        return 2;
    }
    if (options.help) {
        std::cout << kSimUsage;
        return 0;
    }
    // Installed after parsing, so --help and a bad command line end before any handler is set.
    installSignals();
    try {
        return run(options);
    } catch (const EZelnyError& e) {
        std::cerr << "zelny4-sim: " << e.what() << std::endl;
        return 1;
    }
}
