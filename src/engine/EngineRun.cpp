#include "engine/EngineRun.h"

#include "engine/EngineErrors.h"
#include "engine/Switches.h"
#include "engine/TableTransfer.h"
#include "engine/ClosingSession.h"
#include "engine/EngineReporter.h"
#include "engine/Link.h"
#include "engine/Modem.h"
#include "serial/PlatformPort.h"
#include "serial/PortInterface.h"

#include <new>

namespace zelny {

namespace err = engine_error;

namespace {

const std::string kRule = " " + std::string(78, '=');

} // namespace

// One run's state: the switches, the error record and the port.
struct Engine::Run {
    Engine& engine;
    EngineOutput output;
    ErrorRecord errors{output};
    SwitchSet switches;
    EngineReporter reporter;
    std::shared_ptr<SerialPort> port;
    std::unique_ptr<PortInterface> line;
    std::uint32_t registerNumber = 1;
    int baudRate = 19200;
    int portNumber = 0;
    RegisterModel model{};

    explicit Run(Engine& e) : engine(e), output(e.display_), reporter(output, e.display_) {}

    void steps(std::string_view parameters, const std::string& portName, int portHandle);
    // Each step below returns false when the run ends there.
    // Parses and checks the switches and takes the run's settings from them.
    bool readSwitches(std::string_view parameters);
    // With /D: the modem's call to the register.
    bool dialWhenAsked(const std::string& portName, int portHandle);
    // The table transfer in the direction /X asks for.
    void transfer(bool sending, const std::string& portName, int portHandle);
    bool session(Link& link, ProtocolObject& protocol);
    void closingSessions();
    // The port of the run, made on first use (dialling or the session).
    PortInterface& portLine(const std::string& portName, int portHandle);
    // After an error-free run with /H.
    void hangUpWhenAsked(const std::string& portName, int portHandle);
    LinkTiming timing() const {
        LinkTiming t;
        t.wakeUpMs = static_cast<std::uint32_t>(model.wakeUpDelayMs);
        return t;
    }
};

Engine::Engine(TLSHDisplay* display, Clock& clock, PortFactory portFactory)
    : display_(display), clock_(clock),
      portFactory_(portFactory ? std::move(portFactory) : PortFactory(OpenPlatformPort)) {}

void Engine::BeginSession() {
    StopRequested = false;
    SessionActive = true;
    if (display_) display_->Reset();
}

void Engine::EndSession() {
    if (display_) {
        display_->SetStatus("KONIEC");
        for (int event : {32, 38, 38, 32})
            display_->AddHistory(event);
    }
    SessionActive = false;
}

void Engine::showStatus(EngineOutput& output, std::string_view text) {
    if (display_) display_->SetStatus(output.pages().EngineToPc(text));
}

void Engine::showBanner(EngineOutput& output, bool withBuildLine) {
    output.ShowLine(kRule);
    output.ShowLine(engineText(" >> ZSH2XX ver. 1.78w   moduł komunikacyjny kas ER-A2xx"));
    output.ShowLine(kRule);
    if (withBuildLine) output.ShowLine(" Kompilacja   16:11   5/ 8/2001 (Niedziela)");
}

EngineRunResult Engine::EngineRun(std::string_view parameters, const std::string& portName, int portHandle) {
    Run run(*this);
    run.errors.ClearError();
    try {
        run.steps(parameters, portName, portHandle);
    } catch (const std::bad_alloc&) {
        run.errors.SetError(err::kNoMemory, false);
    } catch (const std::exception&) {
        run.errors.SetError(err::kInternal, false);
    }
    // The port is released before the run reports its end.
    run.line.reset();
    run.port.reset();
    run.output.ShowLine("KONIEC.");
    showStatus(run.output, "KONIEC.");
    EndSession();
    const EngineResult result = run.errors.GetResult(255);
    return {result.failed ? static_cast<std::int32_t>(result.code) : 0, result.failed ? result.message : ""};
}

void Engine::Run::steps(std::string_view parameters, const std::string& portName, int portHandle) {
    if (!readSwitches(parameters)) return;
    if (!dialWhenAsked(portName, portHandle)) return;
    if (!switches.HasSwitch('X')) {
        hangUpWhenAsked(portName, portHandle);
        return;
    }
    const std::string direction = switches.SwitchValue('X');
    if (direction != "D" && direction != "U") {
        errors.SetError(err::kInternal, false);
        return;
    }
    transfer(direction == "D", portName, portHandle);
    if (errors.Code() == err::kUserStop || switches.HasSwitch('*')) return;
    if (errors.ClosingAllowed()) closingSessions();
    hangUpWhenAsked(portName, portHandle);
}

bool Engine::Run::readSwitches(std::string_view parameters) {
    switches.ParseSwitches(parameters);
    const bool anySwitch = switches.Any();
    if (!switches.HasSwitch('L')) switches.SetDefault('L', "W");
    const std::string page = switches.SwitchValue('L');
    output.SelectCodePage(page.empty() ? 'W' : page.front());

    if (!anySwitch || switches.HasSwitch('?')) {
        engine.showBanner(output, true);
        return false;
    }
    output.SetQuiet(switches.HasSwitch('Q'));
    errors.ClearError();
    if (!ValidateSwitches(switches, errors)) {
        engine.showBanner(output, true);
        return false;
    }
    model = ModelOf(switches);
    registerNumber = ReadDecimal(switches.SwitchValue('E')).value_or(0);
    baudRate = static_cast<int>(ReadDecimal(switches.SwitchValue('B')).value_or(0));
    // A port address and an interrupt (/I) name ISA hardware this platform
    // cannot address: such a run uses the default port or the configured name.
    portNumber =
        switches.HasSwitch('I') ? 0 : static_cast<int>(ReadDecimal(switches.SwitchValue('P')).value_or(0));

    if (switches.SwitchValue('X') == "J") {
        // The register's report jobs are not built in this version: say so
        // instead of sending a command nobody has checked (nor dialling for it).
        output.ShowLine(engineText("Zdalne wywołanie raportu (/XJ) nie jest dostępne w tej wersji."));
        errors.SetError(err::kInternal, false);
        return false;
    }
    return true;
}

bool Engine::Run::dialWhenAsked(const std::string& portName, int portHandle) {
    if (!switches.HasSwitch('D')) return true;
    const std::string phone = switches.SwitchValue('D');
    // "T" or "P" and at least one dial character: a short extension number
    // is a number too.
    if (phone.size() < 2 || (phone.front() != 'T' && phone.front() != 'P')) {
        errors.SetError(err::kBadPhone, false);
        return false;
    }
    if (engine.display_) engine.display_->Reset();
    engine.showBanner(output, false);
    for (int i = 0; i < 3; ++i)
        output.ShowLine("");
    Modem modem(portLine(portName, portHandle), errors, output, engine.StopRequested);
    if (switches.HasSwitch('K'))
        modem.SetInitCommand(Modem::InitCommandFromSwitch(switches.SwitchValue('K')));
    return modem.ModemDial(portNumber, phone);
}

void Engine::Run::transfer(bool sending, const std::string& portName, int portHandle) {
    const std::string status = sending ? "Wysyłanie danych" : "Czytanie danych";

    portLine(portName, portHandle);
    std::unique_ptr<Link> link;
    std::unique_ptr<ProtocolObject> protocol;
    if (sending) {
        link = std::make_unique<SendingLink>(*line, errors, output, timing());
        protocol = std::make_unique<SendSession>(errors, output);
    } else {
        link = std::make_unique<ReceivingLink>(*line, errors, output, timing());
        protocol = std::make_unique<ReadSession>(errors, output);
    }
    if (!output.Quiet()) {
        if (engine.display_) engine.display_->Reset();
        engine.showBanner(output, false);
        engine.showStatus(output, engineText(" Transmisja - " + status + " - proszę czekać..."));
    }
    session(*link, *protocol);
    // The link, which holds the protocol, goes first.
    link.reset();
    protocol.reset();
}

PortInterface& Engine::Run::portLine(const std::string& portName, int portHandle) {
    if (!line) {
        port = engine.portFactory_(reporter, portName, portHandle);
        line = std::make_unique<PortInterface>(*port, engine.clock_);
    }
    return *line;
}

void Engine::Run::hangUpWhenAsked(const std::string& portName, int portHandle) {
    if (errors.HasError() || !switches.HasSwitch('H')) return;
    Modem(portLine(portName, portHandle), errors, output, engine.StopRequested).ModemHangUp(portNumber);
}

bool Engine::Run::session(Link& link, ProtocolObject& protocol) {
    bool ok = protocol.Setup(registerNumber, switches) && link.LinkOpen(portNumber, &protocol, baudRate);
    if (ok) {
        while (!link.LinkFinished()) {
            if (engine.StopRequested) {
                errors.SetError(err::kUserStop, false);
                break;
            }
            engine.clock_.sleep(0);
            link.LinkStep();
        }
        ok = link.LinkFinished() && !link.LinkFailed() && !protocol.Broken();
    }
    link.LinkClose();
    protocol.Destroy();
    // A session that failed without saying why must not end as a success.
    if (!ok && !errors.HasError()) errors.SetError(err::kInternal, false);
    return ok;
}

void Engine::Run::closingSessions() {
    // What the transfer left (nothing, or the register's refusal) stands unless
    // the register's status says otherwise; failed attempts are forgotten once
    // one of them gets a status.
    const std::uint16_t transferOutcome = errors.Code();
    engine.clock_.sleep(static_cast<std::uint32_t>(model.closingDelayMs));
    for (int attempt = 1; attempt <= 4; ++attempt) {
        if (attempt > 1) {
            engine.clock_.sleep(2000);
            if (engine.StopRequested) {
                errors.SetError(err::kUserStop, false);
                return;
            }
        }
        ClosingSession closing(errors, output, transferOutcome);
        ReceivingLink link(*line, errors, output, timing());
        if (session(link, closing)) return;
        if (errors.Code() == err::kUserStop) return;
    }
}

} // namespace zelny
