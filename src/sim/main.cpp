// zelny4-sim: a virtual register on a pseudo-terminal. Prints the path of the
// terminal the PC opens as its serial port, then answers the link protocol
// until SIGINT or SIGTERM (or, with --once, after one complete transmission).
#include "common/Errors.h"
#include "sim/DemoSales.h"
#include "sim/HayesModem.h"
#include "sim/PtyLine.h"
#include "sim/RegisterLink.h"
#include "sim/SimOptions.h"
#include "sim/StateFile.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using namespace zelny;
using namespace zelny::sim;
using namespace std::chrono_literals;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) {
    stopRequested = 1;
}

void installSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

LogFunction makeLog(bool verbose) {
    if (!verbose) return [](const std::string&) {};
    return [](const std::string& line) {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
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
    if (std::filesystem::exists(status) && !std::filesystem::is_symlink(status))
        throw EZelnyError("Pod ścieżką " + link.string() + " jest już plik, który nie jest dowiązaniem");
    const std::filesystem::path temporary = link.string() + ".tmp" + std::to_string(::getpid());
    std::filesystem::remove(temporary, error);
    std::filesystem::create_symlink(target, temporary, error);
    if (!error) std::filesystem::rename(temporary, link, error);
    if (error) {
        std::filesystem::remove(temporary);
        throw EZelnyError("Nie można utworzyć dowiązania " + link.string() + ": " + error.message());
    }
}

void removeLink(const std::filesystem::path& link, const std::string& target) {
    std::error_code error;
    if (std::filesystem::is_symlink(link, error) && std::filesystem::read_symlink(link, error) == target)
        std::filesystem::remove(link, error);
}

void save(const RegisterMemory& memory, const SimOptions& options, const LogFunction& log) {
    if (options.stateFile.empty()) return;
    try {
        saveState(memory, options.stateFile);
        log("stan zapisany: " + options.stateFile);
    } catch (const EZelnyError& e) {
        std::cerr << "zelny4-sim: " << e.what() << std::endl;
    }
}

int run(const SimOptions& options) {
    const LogFunction log = makeLog(options.verbose);
    RegisterMemory memory(options.model);
    if (!options.stateFile.empty() && std::filesystem::exists(options.stateFile))
        loadState(memory, options.stateFile);
    if (options.demoSales) {
        std::mt19937 random(options.seed ? *options.seed : std::random_device{}());
        fillDemoSales(memory, random);
        save(memory, options, log);
    }

    PtyLine line;
    if (!options.linkPath.empty()) makeLink(options.linkPath, line.slavePath());
    std::cout << line.slavePath() << std::endl;
    log("kasa " + options.model.name + " nr " + std::to_string(options.registerNumber) + " na " +
        line.slavePath());

    RegisterLink link(memory, options.registerNumber, options.faults, log);
    std::optional<HayesModem> modem;
    if (options.modem) modem.emplace(HayesModem::Settings{options.dialResult, options.dialMs});
    bool online = false;
    bool callEnded = false; // behind a modem: the call has ended since the run began
    bool open = false;
    bool editedByHand = false;
    std::string bytes;
    // With --once: when the run is complete; the program still waits for the
    // PC to close its port (a while at most), since closing our end at once
    // would take the last EOT away from the line. Behind a modem the run is
    // complete with the hang-up that follows, or when the PC stays away.
    std::optional<std::chrono::steady_clock::time_point> finished;
    std::optional<std::chrono::steady_clock::time_point> closedAt;
    while (!stopRequested) {
        const PtyLine::Event event = line.wait(50ms, bytes);
        const auto clock = std::chrono::steady_clock::now();
        if (finished && (event == PtyLine::Event::Closed || clock > *finished + 3s)) break;
        if (modem && options.once && link.closingsServed() > 0 && !finished && !open && closedAt &&
            clock > *closedAt + 3s)
            break;
        if (event == PtyLine::Event::Closed) {
            log("PC zamknął łącze");
            link.lineDropped();
            open = false;
            closedAt = clock;
            continue;
        }
        std::string answer;
        if (event == PtyLine::Event::Data) {
            if (!open) log("PC otworzył łącze");
            open = true;
            if (modem) {
                const HayesModem::Output passed = modem->receive(bytes, nowMs());
                answer = passed.toPc;
                if (!passed.toRegister.empty())
                    answer += modem->fromRegister(link.receive(passed.toRegister, nowMs()));
            } else {
                answer = link.receive(bytes, nowMs());
            }
            // A register answers only after the line has carried the packet;
            // the PC discards its input right after it has sent.
            if (!answer.empty())
                std::this_thread::sleep_for(options.pace ? std::max<std::chrono::microseconds>(
                                                               20ms, wireTime(bytes.size(), options.baud))
                                                         : std::chrono::microseconds(20ms));
        }
        if (modem) {
            answer += modem->tick(nowMs());
            answer += modem->fromRegister(link.tick(nowMs()));
            if (modem->online() != online) {
                online = modem->online();
                log(online ? "modem: połączenie z kasą" : "modem: tryb komend");
            }
            if (modem->takeCallEnded()) {
                log("modem: rozłączono");
                link.lineDropped();
                callEnded = true;
            }
        } else {
            answer += link.tick(nowMs());
        }
        if (!answer.empty()) line.write(answer, options.pace ? options.baud : 0);
        if (link.takeModified()) {
            if (!options.editAfterWrite.empty() && !editedByHand) {
                loadState(memory, options.editAfterWrite);
                editedByHand = true;
                log("tabele zmienione z " + options.editAfterWrite);
            }
            save(memory, options, log);
        }
        if (options.once && link.closingsServed() > 0 && !finished && (!modem || callEnded))
            finished = std::chrono::steady_clock::now();
    }
    if (!options.linkPath.empty()) removeLink(options.linkPath, line.slavePath());
    log("koniec pracy");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    SimOptions options;
    try {
        options = parseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EZelnyError& e) {
        std::cerr << "zelny4-sim: " << e.what() << "\n" << kSimUsage;
        return 2;
    }
    if (options.help) {
        std::cout << kSimUsage;
        return 0;
    }
    installSignals();
    try {
        return run(options);
    } catch (const EZelnyError& e) {
        std::cerr << "zelny4-sim: " << e.what() << std::endl;
        return 1;
    }
}
