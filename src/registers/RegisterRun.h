// One command on several registers at once: one thread a port, the
// registers that share a port one after the other, each with a person
// interface of its own that asks nothing and keeps the failure's message for
// the register's result line.
#pragma once

#include "common/Dialogs.h"
#include "engine/Transmission.h"
#include "exchange/ExchangeFiles.h"
#include "registers/RegisterList.h"
#include "registers/VirtualRegisterHost.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace zelny {

struct RegisterOutcome {
    bool ok = false;
    std::string text; // "wysłano 3 kody", or the failure's message
};

// "Kasa 2 (sklep Rynek): wysłano 3 kody"
std::string resultLine(const RegisterEntry& entry, const RegisterOutcome& outcome);

// What is done on one register: the person interface whose transmissions go
// to that register, and exchange file names of its own. Returns the text of
// the register's result line; a failure raises EZelnyError (or ESilentAbort
// after the interface was told why).
using RegisterWork =
    std::function<std::string(const RegisterEntry& entry, Dialogs& dialogs, const ExchangeFileNames& files)>;

class RegisterRun {
public:
    // host starts the virtual register for the registers on "wirtualna".
    RegisterRun(std::vector<RegisterEntry> registers, VirtualRegisterHost& host);

    // Called from the workers' threads: a register's state as it goes
    // ("czeka", the engine's status line, the result line's text).
    std::function<void(std::size_t index, const std::string& status)> onStatus;

    // Runs work on every register and returns their outcomes in the order
    // of the list, once every register is done.
    std::vector<RegisterOutcome> run(const RegisterWork& work);
    // Asks every running transmission to stop (from any thread).
    void stop();
    // A flag that stops the run when set, also from a signal handler: run()
    // looks at it while the registers work.
    std::atomic<bool>& stopRequest() { return interrupt_; }

    const std::vector<RegisterEntry>& registers() const { return registers_; }

private:
    RegisterOutcome runOne(std::size_t index, const RegisterWork& work);
    void status(std::size_t index, const std::string& text);

    std::vector<RegisterEntry> registers_;
    VirtualRegisterHost& host_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> interrupt_{false};
    std::mutex enginesMutex_;
    std::vector<Engine*> engines_;
};

// Exchange file names of one register of a run, so that registers running at
// once never share a file.
ExchangeFileNames registerExchangeFileNames(std::size_t index);

} // namespace zelny
