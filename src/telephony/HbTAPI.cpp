/*
 * Offers a TAPI-like line interface on top of Hayes modems reached through serial ports.
 * Initialize takes the modem list from lineSource_ and may start a monitor thread. Open picks a
 * line, MakeCall opens its port, sets the modem up and sends the dial command, and from then on
 * monitorStep turns modem replies and the carrier line into call-state notifications; Close hangs
 * up and releases the port. mutex_ guards the port, reader and call phase shared with the monitor,
 * while stopMutex_ and stopSignal_ serve only to stop it, and Initialize must come before any
 * device call.
 */
#include "telephony/HbTAPI.h"

#include "common/Format.h"
#include "telephony/HayesReplies.h"

#include <cctype>

namespace zelny {

using namespace tapi;

namespace {

// Every event this class reports is a call-state message carrying a state and its detail.
LineNotification callState(std::uint32_t state, std::uint32_t detail) {
    return {kCallStateMessage, state, detail};
}

} // namespace

// Keeps the port's last failure line for the message of a failed open.
class THbTAPI::Reporter final : public PortReporter {
public:
    // Whatever the port reports last is kept, so a failed open can quote it.
    void showLine(std::string_view line) override { last = line; }
    void showEvent(int) override {}
    std::string last;
};

std::string EHbTAPILineErr::messageOf(std::uint32_t code) {
    std::string text;
    switch (code) {
    case LINEERR_BADDEVICEID:
        text = "TAPI: Nieprawidłowy numer urządzenia.";
        break;
    case LINEERR_CALLUNAVAIL:
        text = "Nie mogę w tej chwili wybrać numeru. Prawdopodobnie inna aplikacja korzysta z modemu.";
        break;
    case LINEERR_INCOMPATIBLEAPIVERSION:
        text = "Niekompatybilna wersja Telephony API.";
        break;
    case LINEERR_REINIT:
        text = "TAPI: Nie można teraz zainicjować modemu - spróbuj później.";
        break;
    default:
        // Codes without a message of their own are printed in hex.
        text = formatText("Błąd Telephony API numer %x", {static_cast<long long>(code)});
        break;
    }
    return "Błąd TAPI: " + text;
}

THbTAPI::THbTAPI(LineSource lines, PortMaker makePort, Clock& clock, Notify notify, bool runMonitor)
    : lineSource_(std::move(lines)), makePort_(std::move(makePort)), clock_(clock), notify_(std::move(notify)),
      runMonitor_(runMonitor), reporter_(std::make_unique<Reporter>()) {}

THbTAPI::~THbTAPI() {
    try {
        Shutdown();
    } catch (...) {
        // Nothing is left to report to.
    }
}

// Calling it again is a no-op; initialized_ is set before FillLinesInfos because that call checks
// it.
void THbTAPI::Initialize() {
    if (initialized_) return;
    open_ = false;
    openIndex_ = -1;
    initialized_ = true;
    try {
        FillLinesInfos();
        if (runMonitor_) {
            stopMonitor_ = false;
            monitor_ = std::thread([this] { monitorLoop(); });
        }
    } catch (...) {
        // Rolls back a partial start, including a monitor thread already running, before passing
        // the failure on.
        try {
            Shutdown();
        } catch (...) {
        }
        throw;
    }
}

void THbTAPI::Shutdown() {
    if (!initialized_) return;
    // Cleared first, so a nested or repeated Shutdown returns at once.
    initialized_ = false;
    try {
        Close();
    } catch (...) {
    }
    // The monitor is stopped only after the hang-up, which takes mutex_ just as the monitor does.
    stopMonitor();
    lines_.clear();
}

void THbTAPI::Reinitialize() {
    Shutdown();
    Initialize();
}

void THbTAPI::FillLinesInfos() {
    lines_.clear();
    checkInitialized("FillLinesInfos");
    const std::vector<ModemSettings> modems = lineSource_();
    for (std::size_t i = 0; i < modems.size(); ++i) {
        TLineInfo info;
        // A line's device index is its position in the list lineSource_ returned.
        info.deviceIndex = static_cast<int>(i);
        info.apiVersion = kApiVersion;
        info.permanentLineId = modems[i].id;
        info.name = modems[i].name;
        info.mediaModes = LINEMEDIAMODE_DATAMODEM;
        info.lineFeatures = LINEFEATURE_MAKECALL;
        info.bearerModes = LINEBEARERMODE_VOICE;
        info.settings = modems[i];
        lines_.push_back(std::move(info));
    }
}

void THbTAPI::checkInitialized(const char* name) const {
    if (!initialized_)
        throw EHbTAPI(formatText("Błąd w programie: HbTAPI nie zostało jeszcze zainicjowane ! (%s)", {name}));
}

void THbTAPI::checkDevice(const char* name, int index) const {
    checkInitialized(name);
    if (index < 0 || index >= lineCount())
        throw EHbTAPI(formatText("Błąd w programie: Nieprawidłowy numer urządzenia TAPI ! (%s)", {name}));
}

void THbTAPI::checkOpen(const char* name) const {
    if (!open_) throw EHbTAPI(formatText("Przed wybraniem numeru nalezy otworzyć linię ! (%s)", {name}));
}

void THbTAPI::status(const std::string& text) const {
    if (OnStatus) OnStatus(text);
}

TLineInfo THbTAPI::GetLineInfo(int index) const {
    checkDevice("GetLineInfo", index);
    return lines_[static_cast<std::size_t>(index)];
}

void THbTAPI::Open(int index) {
    if (open_) {
        // Reopening the same line keeps it, and another line closes the first; Open only marks the
        // line, and MakeCall is what opens the port.
        if (index == openIndex_) return;
        try {
            Close();
        } catch (...) {
        }
    }
    checkDevice("Open", index);
    openIndex_ = index;
    open_ = true;
}

void THbTAPI::Close() {
    if (!open_) return;
    {
        std::lock_guard lock(mutex_);
        // Held under mutex_, so the monitor never reads the port while it is being closed.
        hangUpLocked();
    }
    open_ = false;
    openIndex_ = -1;
}

// Expects mutex_ held. It leaves the port closed, the phase None and portInUse_ false whatever
// state the call was in; with phase None or Ended it only closes the port.
void THbTAPI::hangUpLocked() {
    if (!port_) return;
    if (phase_ == Phase::Dialling) {
        // Any character gives up a call being placed.
        port_->WriteBlock("\r");
        // Waits for the modem's reply to the abort; its text is not checked.
        reader_->readLine(timing_.probeMs);
    } else if (phase_ == Phase::Connected) {
        // A modem still in command mode answers the probe; an online one
        // needs the escape between two silences first.
        port_->WriteBlock("AT\r");
        if (classifyModemReply(reader_->readLine(timing_.probeMs)) != ModemReply::Ok) {
            // guardMs of silence on both sides of +++ lets the modem take it as the escape rather
            // than as data.
            clock_.sleep(timing_.guardMs);
            port_->WriteBlock("+++");
            clock_.sleep(timing_.guardMs);
            reader_->readLine(timing_.probeMs);
        }
        port_->WriteBlock("ATH\r");
        reader_->readLine(timing_.probeMs);
    }
    reader_.reset();
    port_->Close();
    port_.reset();
    phase_ = Phase::None;
    portInUse_ = false;
}

void THbTAPI::SetDevConfig(int index, const std::string& config) {
    checkDevice("SetDevConfig", index);
    // An empty configuration leaves the settings as they are.
    if (config.empty()) return;
    applyDevConfig(lines_[static_cast<std::size_t>(index)].settings, config);
}

std::string THbTAPI::GetDevConfig(int index) const {
    checkDevice("GetDevConfig", index);
    return encodeDevConfig(lines_[static_cast<std::size_t>(index)].settings);
}

// Keeps digits, the characters * # , and W (lowercase w is upper-cased), drops blanks, - ( ) and
// /, and refuses anything else; e.g. "(022) 123-45 67" gives "0221234567", while ",,W" has no
// digit and is refused.
std::string THbTAPI::dialDigits(const std::string& number) {
    std::string digits;
    for (char c : number) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if ((u >= '0' && u <= '9') || u == '*' || u == '#' || u == ',' || u == 'W')
            digits.push_back(u);
        else if (u != ' ' && u != '-' && u != '(' && u != ')' && u != '/')
            throw EHbTAPI("Numer telefonu może zawierać tylko cyfry, odstępy, myślniki, nawiasy oraz znaki * # , W.");
    }
    if (digits.find_first_of("0123456789") == std::string::npos)
        throw EHbTAPI("Numer telefonu nie zawiera żadnej cyfry.");
    return digits;
}

void THbTAPI::command(const std::string& text) {
    // Other result lines, such as RING or an unknown word, are skipped, each wait lasting up to
    // replyMs; only OK succeeds.
    std::string line = reader_->command(text, timing_.replyMs);
    for (;;) {
        if (line.empty()) throw EHbTAPI(formatText("Modem na porcie %s nie odpowiada.", {portName_}));
        const ModemReply reply = classifyModemReply(line);
        if (reply == ModemReply::Ok) return;
        if (reply == ModemReply::Error) throw EHbTAPI(formatText("Modem odrzucił polecenie \"%s\".", {text}));
        line = reader_->readLine(timing_.replyMs);
    }
}

void THbTAPI::MakeCall(int index, const std::string& number, int /*countryCode: dialled as typed*/) {
    status("Łączę...");
    // Close then Open makes every call start from a released port, even when the same line was
    // already open.
    Close();
    Open(index);
    checkOpen("MakeCall");
    number_ = number;
    try {
        const std::string digits = dialDigits(number);
        const ModemSettings& modem = lines_[static_cast<std::size_t>(index)].settings;
        // The lock is scoped to the try block, so it is released before the catch calls Close,
        // which takes mutex_ again.
        std::lock_guard lock(mutex_);
        portName_ = modem.port;
        reporter_->last.clear();
        port_ = makePort_(*reporter_, modem.port);
        if (!port_->Open(0, modem.baud, 7, 2, 'O')) {
            // A port refused as busy is reported as an unavailable line, whose message says
            // another application may be using the modem.
            const bool busy = port_->openRefusedAsBusy();
            port_.reset();
            if (busy) throw EHbTAPILineErr(LINEERR_CALLUNAVAIL);
            throw EHbTAPI(formatText("Nie mogę otworzyć portu modemu %s. %s", {modem.port, reporter_->last}));
        }
        reader_ = std::make_unique<ModemLineReader>(*port_, clock_);
        // A modem learns the line's speed from an "AT", and one that has
        // just seen its port closed may miss the first: a few short tries.
        for (int attempt = 0; attempt < 3; ++attempt)
            if (!reader_->command("AT", timing_.probeMs).empty()) break;
        command(modem.initString);
        // Words for results, no echo; X4 reports a missing dial tone and a
        // busy line, X3 dials without waiting for the tone.
        command(std::string("ATE0V1") + (modem.waitForDialTone ? "X4" : "X3") + (modem.speaker ? "M1" : "M0"));
        // Tone or pulse dialling; the answer to ATD is not awaited here but read by monitorStep.
        port_->WriteBlock("ATD" + std::string(modem.tone ? "T" : "P") + digits + "\r");
        phase_ = Phase::Dialling;
        dialStarted_ = clock_.tick();
        // carrierSeen_ is set on CONNECT, and portInUse_ starts false so that the monitor reads
        // the modem's replies.
        carrierSeen_ = false;
        portInUse_ = false;
    } catch (...) {
        try {
            Close();
        } catch (...) {
        }
        // Close releases a port that was opened before the failure.
        status("Błąd łączenia.");
        throw;
    }
    status(".");
}

int THbTAPI::CommHandle() {
    if (!open_) throw EHbTAPI("Połączenie modemowe nie jest aktywne");
    std::lock_guard lock(mutex_);
    // A handle exists only for a connected call; dialling, an ended call or no port all raise.
    const int handle = port_ && phase_ == Phase::Connected ? port_->nativeHandle() : -1;
    if (handle < 0) throw EHbTAPI("Nie mogę uzyskać identyfikatora portu połączenia modemowego");
    return handle;
}

std::string THbTAPI::PortName() {
    // Called only for its checks, so this raises unless a call is connected.
    CommHandle();
    std::lock_guard lock(mutex_);
    return portName_;
}

// While this is true, monitorStep leaves the port's bytes alone and watches only the carrier line.
void THbTAPI::setPortInUse(bool inUse) {
    std::lock_guard lock(mutex_);
    portInUse_ = inUse;
}

void THbTAPI::handleLine(const std::string& line, std::vector<LineNotification>& out) {
    const ModemReply reply = classifyModemReply(line);
    if (phase_ == Phase::Dialling) {
        // Echoes, RING and unknown lines during dialling are not results of the call.
        if (isCommandEcho(line) || reply == ModemReply::Ring || reply == ModemReply::Other) return;
        switch (reply) {
        case ModemReply::Connect:
            phase_ = Phase::Connected;
            // Records whether CD was up at connect; a later drop of CD counts as a hang-up only
            // when it was, so a modem that never raises CD is not taken as hung up.
            carrierSeen_ = port_->GetLine(LineCd);
            out.push_back(callState(LINECALLSTATE_CONNECTED, 0));
            return;
        case ModemReply::Busy:
            out.push_back(callState(LINECALLSTATE_BUSY, LINEBUSYMODE_STATION));
            out.push_back(callState(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_BUSY));
            break;
        case ModemReply::NoDialTone:
            out.push_back(callState(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE));
            break;
        case ModemReply::NoAnswer:
        case ModemReply::NoCarrier:
            out.push_back(callState(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER));
            break;
        default:
            // OK, ERROR and any other known reply end the call as a normal disconnect.
            out.push_back(callState(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL));
            break;
        }
        // Every reply that gets past the filter above, except CONNECT, ends the call.
        phase_ = Phase::Ended;
    } else if (phase_ == Phase::Connected && reply == ModemReply::NoCarrier) {
        phase_ = Phase::Ended;
        out.push_back(callState(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL));
    }
}

void THbTAPI::monitorStep() {
    // Notifications are gathered under mutex_ and sent after it is released, so notify_ may call
    // back into this object.
    std::vector<LineNotification> out;
    bool idle = false;
    {
        std::lock_guard lock(mutex_);
        // Idle means there is no port, or the call has ended or not begun.
        if (!port_ || (phase_ != Phase::Dialling && phase_ != Phase::Connected)) {
            idle = true;
        } else if (phase_ == Phase::Connected && portInUse_) {
            // The engine owns the bytes; only the carrier line can tell.
            if (carrierSeen_ && !port_->GetLine(LineCd)) {
                phase_ = Phase::Ended;
                out.push_back(callState(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL));
            }
            idle = true;
        } else {
            // readLine(0) returns at once, so while a call is in progress and the port is not in
            // use, the loop polls without sleeping.
            const std::string line = reader_->readLine(0);
            if (!line.empty()) handleLine(line, out);
            if (phase_ == Phase::Connected && carrierSeen_ && !port_->GetLine(LineCd)) {
                phase_ = Phase::Ended;
                out.push_back(callState(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL));
            } else if (phase_ == Phase::Dialling && clock_.tick() - dialStarted_ >= timing_.dialMs) {
                port_->WriteBlock("\r");
                phase_ = Phase::Ended;
                out.push_back(callState(LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER));
            }
        }
    }
    for (const LineNotification& n : out)
        if (notify_) notify_(n);
    // Waits idleMs, cut short by stopMonitor; when no monitor thread runs, nothing waits here.
    if (idle && runMonitor_) {
        std::unique_lock lock(stopMutex_);
        stopSignal_.wait_for(lock, std::chrono::milliseconds(timing_.idleMs), [this] { return stopMonitor_; });
    }
}

void THbTAPI::monitorLoop() {
    for (;;) {
        {
            // Checked under stopMutex_ on each turn, so a stop requested between steps is seen.
            std::lock_guard lock(stopMutex_);
            if (stopMonitor_) return;
        }
        try {
            monitorStep();
        } catch (...) {
            // A failure while reporting one event must not end the watch.
        }
    }
}

void THbTAPI::stopMonitor() {
    // A no-op when no monitor thread was started.
    if (!monitor_.joinable()) return;
    {
        std::lock_guard lock(stopMutex_);
        // Set under stopMutex_ so the wait's predicate cannot miss it between its check and its
        // sleep.
        stopMonitor_ = true;
    }
    stopSignal_.notify_all();
    // join waits for any step in progress, including a notify_ call, to finish.
    monitor_.join();
}

} // namespace zelny
