#include "sim/RegisterLoop.h"

#include "common/Errors.h"
#include "sim/DemoSales.h"
#include "sim/HayesModem.h"
#include "sim/RegisterLink.h"
#include "sim/StateFile.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <thread>

namespace zelny::sim {

using namespace std::chrono_literals;

namespace {

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

RegisterMemory prepareMemory(const SimOptions& options, const LogFunction& log) {
    RegisterMemory memory(options.model);
    if (!options.stateFile.empty() && std::filesystem::exists(options.stateFile))
        loadState(memory, options.stateFile);
    if (options.demoSales) {
        std::mt19937 random(options.seed ? *options.seed : std::random_device{}());
        fillDemoSales(memory, random);
        saveMemory(memory, options, log);
    }
    return memory;
}

void saveMemory(const RegisterMemory& memory, const SimOptions& options, const LogFunction& log) {
    if (options.stateFile.empty()) return;
    try {
        saveState(memory, options.stateFile);
        log("stan zapisany: " + options.stateFile);
    } catch (const EZelnyError& e) {
        std::cerr << "zelny4-sim: " << e.what() << std::endl;
    }
}

void serveLine(PtyLine& line, RegisterMemory& memory, const SimOptions& options,
               const std::function<bool()>& stopRequested, const LogFunction& log) {
    RegisterLink link(memory, options.registerNumber, options.faults, log);
    std::optional<HayesModem> modem;
    if (options.modem) modem.emplace(HayesModem::Settings{options.dialResult, options.dialMs, options.hangUpAfterMs});
    bool online = false;
    bool callEnded = false; // behind a modem: the call has ended since the run began
    bool open = false;
    std::string bytes;
    // When pacing: when the PC's line will have carried what has come so far.
    // A packet may come in pieces; the line is busy from its first byte.
    auto lineFree = std::chrono::steady_clock::now();
    // With --once: when the run is complete; the register still waits for the
    // PC to close its port (a while at most), since closing our end at once
    // would take the last EOT away from the line. Behind a modem the run is
    // complete with the hang-up that follows, or when the PC stays away.
    std::optional<std::chrono::steady_clock::time_point> finished;
    std::optional<std::chrono::steady_clock::time_point> closedAt;
    while (!stopRequested()) {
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
            if (options.pace) lineFree = std::max(lineFree, clock) + wireTime(bytes.size(), options.baud);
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
            // A register answers only after the line has carried the packet
            // and its own turnaround has passed; the PC discards its input
            // right after the line has carried what it sent.
            if (!answer.empty()) {
                if (options.pace)
                    std::this_thread::sleep_until(lineFree + 20ms);
                else
                    std::this_thread::sleep_for(20ms);
            }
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
        if (link.takeModified()) saveMemory(memory, options, log);
        if (options.once && link.closingsServed() > 0 && !finished && (!modem || callEnded))
            finished = std::chrono::steady_clock::now();
    }
}

} // namespace zelny::sim
