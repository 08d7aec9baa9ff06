/*
 * Runs one RegisterWork on every register of a RegisterRun at once, with one worker thread for
 * each distinct line key; registers sharing a line run in list order on that thread. Each register
 * gets its own RegisterDialogs, which answers every question No, sends transmissions through its
 * own TransmissionRunner and keeps the last failure's message. runOne turns the work's result or
 * exception into a RegisterOutcome. Stopping goes through interrupt_, which run() polls, and
 * stopRequested_, which stop() sets along with StopRequested on each engine listed in engines_
 * under enginesMutex_.
 */
#include "registers/RegisterRun.h"

#include "app/TransmissionSettings.h"
#include "common/Cp1250.h"
#include "common/Errors.h"
#include "serial/Clock.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

namespace zelny {

namespace {

// The engine's status line goes to the run's status of its register.
class StatusDisplay final : public TLSHDisplay {
public:
    // Only the status line is forwarded, converted from CP1250; lines and history are dropped.
    explicit StatusDisplay(std::function<void(const std::string&)> status) : status_(std::move(status)) {}
    void Reset() override {}
    void AddLine(const std::string&) override {}
    void SetStatus(const std::string& text) override { status_(fromCp1250(text)); }
    int AddHistory(int) override { return 0; }

private:
    std::function<void(const std::string&)> status_;
};

const char* const kStopped = "Przerwano na żądanie użytkownika.";

// Nobody sits at this register: questions are answered No, a failure's
// message is kept for the result line.
class RegisterDialogs final : public Dialogs {
public:
    // Members are declared as stopped_, clock_, display_, runner_, so runner_ is built after the
    // display and clock it is given.
    RegisterDialogs(const TransmissionSettings& settings, std::function<void(const std::string&)> status,
                    const std::atomic<bool>& stopped)
        : stopped_(stopped), display_(std::move(status)), runner_(settings, &display_, clock_) {}

    Answer ask(const std::string&, Severity) override { return Answer::No; }
    Answer askDestructive(const std::string&, Severity, Choices) override { return Answer::No; }
    void tell(const std::string& message, Severity severity) override {
        // Information messages are dropped; the last warning or error is kept, and runOne reads it
        // when an ESilentAbort arrives.
        if (severity != Severity::Information) failure = message;
    }
    void runWithWait(const std::string&, const std::function<void()>& step) override { step(); }
    void runTransmission(const std::string& parameters) override {
        // A stop that came between two transmissions of one command.
        if (stopped_) throw EZelnyError(kStopped);
        // A nonzero code becomes an EZelnyError carrying the engine's message, which runOne
        // records as the register's failure.
        const EngineRunResult result = runner_.Run(parameters);
        if (result.code == 0) return;
        throw EZelnyError(fromCp1250(result.message));
    }
    void showDuplicateNames() override {}

    Engine& engine() { return runner_.engine(); }
    std::string failure;

private:
    const std::atomic<bool>& stopped_;
    SystemClock clock_;
    StatusDisplay display_;
    TransmissionRunner runner_;
};

// Registers on one line share it: the virtual register's names are one port,
// and device names are compared as the file system sees them.
std::string lineKey(const std::string& port) {
    // "com1" and "COM1" get one key, so they run on one thread, one after the other.
    if (isVirtualPortName(port)) return kVirtualPortMarker;
    return upperCp1250(port);
}

} // namespace

std::string resultLine(const RegisterEntry& entry, const RegisterOutcome& outcome) {
    // Line breaks become spaces so that each register keeps to one result line.
    std::string text = outcome.text;
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return entry.caption() + ": " + text;
}

ExchangeFileNames registerExchangeFileNames(std::size_t index) {
    ExchangeFileNames names = systemExchangeFileNames();
    // Index 0 gives the prefix tempPrefix + "k1-" and files such as "…k1-kody.txt".
    const std::string prefix = names.tempPrefix + "k" + std::to_string(index + 1) + "-";
    return ExchangeFileNames{prefix, prefix + "grupy.txt", prefix + "kody.txt", prefix + "kaucje.txt"};
}

RegisterRun::RegisterRun(std::vector<RegisterEntry> registers, VirtualRegisterHost& host)
    : registers_(std::move(registers)), host_(host) {}

void RegisterRun::status(std::size_t index, const std::string& text) {
    if (onStatus) onStatus(index, text);
}

std::vector<RegisterOutcome> RegisterRun::run(const RegisterWork& work) {
    // Cleared at each run so that an earlier stop does not carry over.
    stopRequested_ = false;
    // Each vector holds indexes in list order, which sets the order on a shared line.
    std::map<std::string, std::vector<std::size_t>> lines;
    for (std::size_t i = 0; i < registers_.size(); ++i) {
        lines[lineKey(registers_[i].port)].push_back(i);
        status(i, "czeka");
    }
    std::vector<RegisterOutcome> outcomes(registers_.size());
    // Counts threads, not registers; each thread decrements it once its whole line is done.
    std::atomic<std::size_t> working{lines.size()};
    std::vector<std::thread> workers;
    for (const auto& [key, indexes] : lines)
        workers.emplace_back([this, &work, &outcomes, &working, indexes = indexes] {
            for (const std::size_t i : indexes)
                outcomes[i] = runOne(i, work);
            --working;
        });
    // The stop flag may be set by a signal handler, which cannot reach the
    // engines itself.
    while (working > 0) {
        // exchange clears the flag, so each setting of it leads to one stop() call.
        if (interrupt_.exchange(false)) stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::thread& t : workers)
        t.join();
    return outcomes;
}

RegisterOutcome RegisterRun::runOne(std::size_t index, const RegisterWork& work) {
    const RegisterEntry& entry = registers_[index];
    RegisterOutcome outcome;
    // Checked before each register, so the registers still waiting on a line after a stop are not
    // started and report kStopped.
    if (stopRequested_) {
        outcome.text = kStopped;
        status(index, outcome.text);
        return outcome;
    }
    try {
        TransmissionSettings settings;
        // portFor may start the virtual register; a failure there is caught by the outer handler.
        settings.portName = host_.portFor(entry.port, entry.modelConfig(), entry.numer);
        settings.baud = entry.baud;
        settings.registerNumber = entry.numer;
        RegisterDialogs dialogs(
            settings, [this, index](const std::string& s) { status(index, s); }, stopRequested_);
        // The engine can be stopped while it is known here, and only then.
        struct Known {
            RegisterRun& run;
            Engine* engine;
            Known(RegisterRun& r, Engine* e) : run(r), engine(e) {
                std::lock_guard lock(run.enginesMutex_);
                run.engines_.push_back(engine);
            }
            ~Known() {
                std::lock_guard lock(run.enginesMutex_);
                run.engines_.erase(std::find(run.engines_.begin(), run.engines_.end(), engine));
            }
        } known(*this, &dialogs.engine());
        try {
            // Failures of the work are caught here while dialogs still exists, so its failure text
            // can be read; the outer handlers cover setup and any other std::exception.
            outcome.text = work(entry, dialogs, registerExchangeFileNames(index));
            outcome.ok = true;
        } catch (const EZelnyError& e) {
            outcome.text = e.what();
        } catch (const ESilentAbort&) {
            outcome.text = dialogs.failure.empty() ? "Przerwano." : dialogs.failure;
        }
    } catch (const EZelnyError& e) {
        outcome.text = e.what();
    } catch (const std::exception& e) {
        outcome.text = std::string("Błąd wewnętrzny: ") + e.what();
    }
    status(index, outcome.text);
    return outcome;
}

void RegisterRun::stop() {
    // The flag is set before the lock, so a register that starts afterwards sees it and skips;
    // engines already listed get StopRequested.
    stopRequested_ = true;
    std::lock_guard lock(enginesMutex_);
    for (Engine* engine : engines_)
        engine->StopRequested = true;
}

} // namespace zelny
