/*
 * Implements SerialPort over a TcpConnection. openDevice parses the name and connects; for rfc2217
 * it also negotiates the far port's settings before returning. Incoming bytes arrive only through
 * pump, which appends them to received_, or for rfc2217 passes them to the Telnet decoder, which
 * separates data from the server's answers and sends any replies. Writes go through sendRaw under
 * a 3000 ms plus per-byte budget. writeSome also advances lineFreeUs_, the moment the far line
 * will have carried the data, and waitTransmitEmpty sleeps toward that moment. Once connectionLost
 * sets lost_, the failure is shown once and reads go quiet until closeDevice or openDevice clears
 * the flag.
 */
#include "serial/NetworkPort.h"

#include <algorithm>
#include <cctype>

namespace zelny {

namespace {

// One receive takes at most this many bytes; anything more stays in the socket for the next pump.
constexpr std::size_t kReceiveChunk = 512;
// Once the server has confirmed the speed, how long its answer about DTR may
// take before the far port is taken to have no control lines.
constexpr std::uint32_t kControlAnswerMs = 1000;
constexpr int kSignalWaitMs = 1; // between two looks at the send queue

const char* const kLostReason = "połączenie zerwane";

} // namespace

NetworkPort::NetworkPort(PortReporter& reporter, std::string portName,
                         std::unique_ptr<TcpConnection> connection, Clock& clock)
    : SerialPort(reporter), portName_(std::move(portName)), connection_(std::move(connection)),
      clock_(clock) {}

NetworkPort::~NetworkPort() {
    Close();
}

// Extends the 32-bit millisecond tick into a 64-bit microsecond count. The unsigned difference
// from lastTick_ survives one wrap: with lastTick_ 0xFFFFFFF0 and tick 0x10 it adds 32 ms. This
// holds only if calls come less than 2^32 ms apart.
std::uint64_t NetworkPort::nowUs() {
    const std::uint32_t tick = clock_.tick();
    timeUs_ += static_cast<std::uint64_t>(static_cast<std::uint32_t>(tick - lastTick_)) * 1000u;
    lastTick_ = tick;
    return timeUs_;
}

bool NetworkPort::openDevice(int /*portNumber*/, int baudRate, int dataBits, int stopBits, char parity) {
    const NetworkAddressResult parsed = parseNetworkAddress(portName_);
    if (!parsed.address) {
        showFailure(parsed.error);
        return false;
    }
    address_ = *parsed.address;
    // Checked after parsing, so a bad name is reported first. perByteMs_ below divides by this
    // rate.
    if (!isAcceptedBaudRate(baudRate)) {
        showFailure("Nieprawidlowa predkosc transmisji (parametr /B)");
        return false;
    }
    // Clears what an earlier session left behind, so reopening the same object starts with no
    // stale data, decoder state or loss flag.
    lost_ = false;
    controlLines_ = false;
    received_.clear();
    decoder_ = telnet::Decoder();
    baudRate_ = baudRate;
    // 9600 baud gives 2 ms and 19200 gives 1 ms; sendRaw adds this per byte to its budget.
    perByteMs_ = 9600 / baudRate + 1;
    // Resyncs the tick base without resetting timeUs_. The 64-bit time keeps running across
    // reopenings, and the far line counts as free from now.
    lastTick_ = clock_.tick();
    lineFreeUs_ = timeUs_;

    const TcpConnection::Connect c = connection_->connect(address_.host, address_.port, kConnectTimeoutMs);
    if (c.outcome != TcpConnection::Outcome::Connected) {
        std::string why;
        // Known outcomes get a readable cause. Any other outcome uses the connection's own reason
        // as the whole cause.
        switch (c.outcome) {
        case TcpConnection::Outcome::UnknownHost:
            why = "nieznana nazwa hosta \"" + address_.host + "\"";
            break;
        case TcpConnection::Outcome::Refused:
            why =
                "połączenie odrzucone (na porcie " + std::to_string(address_.port) + " nikt nie nasłuchuje)";
            break;
        case TcpConnection::Outcome::TimedOut:
            why = "brak odpowiedzi w ciągu " + std::to_string(kConnectTimeoutMs / 1000) + " s";
            break;
        default:
            why = c.reason;
            break;
        }
        // For Failed the reason is already the cause, so it is not repeated in brackets.
        if (!c.reason.empty() && c.outcome != TcpConnection::Outcome::Failed) why += " (" + c.reason + ")";
        showFailure("Nie można połączyć się z " + portName_ + ": " + why + ".");
        // Every failure after a successful connect closes the connection before returning false.
        connection_->close();
        return false;
    }
    if (rfc2217() && !negotiate(baudRate, dataBits, stopBits, parity)) {
        connection_->close();
        return false;
    }
    return true;
}

bool NetworkPort::negotiate(int baudRate, int dataBits, int stopBits, char parity) {
    using namespace telnet;
    const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(parity)));
    // Any letter other than O or E, in either case, asks for no parity, matching
    // engineLineSettings.
    const std::uint8_t parityCode = p == 'O' ? kParityOdd : p == 'E' ? kParityEven : kParityNone;
    // Every request goes out in one write. The modem-state mask of 0xff asks to hear about every
    // line, and the DTR request is the second control request, which the answer count below relies
    // on.
    const std::string request =
        openingNegotiation() + setBaudRate(static_cast<std::uint32_t>(baudRate)) +
        comPortCommand(kSetDataSize, std::string(1, static_cast<char>(dataBits))) +
        comPortCommand(kSetParity, std::string(1, static_cast<char>(parityCode))) +
        comPortCommand(kSetStopSize, std::string(1, static_cast<char>(stopBits == 1 ? kStopOne : kStopTwo))) +
        setControl(kControlNoFlow) + comPortCommand(kSetModemStateMask, std::string(1, '\xff')) +
        setControl(kControlRequestDtr);
    if (!sendRaw(request)) return false;

    // start bounds only the wait for the speed answer. After the speed is confirmed, the shorter
    // control-answer wait applies instead.
    const std::uint32_t start = clock_.tick();
    std::optional<std::uint32_t> speedConfirmedAt;
    for (;;) {
        const std::uint32_t now = clock_.tick();
        if (decoder_.comPortAccepted() == false) {
            showFailure("Serwer " + portName_ +
                        " nie obsługuje sterowania portem (RFC 2217); użyj adresu tcp://" +
                        address_.hostAndPort() + ".");
            return false;
        }
        if (decoder_.comPortAccepted() && decoder_.baudAnswer()) {
            // The server must report exactly the speed asked for. A server that answers with a
            // nearby rate fails the open.
            if (*decoder_.baudAnswer() != static_cast<std::uint32_t>(baudRate)) {
                showFailure("Serwer " + portName_ + " nie ustawił prędkości " + std::to_string(baudRate) +
                            " (odpowiedział " + std::to_string(*decoder_.baudAnswer()) + ").");
                return false;
            }
            // Set only on the first pass that sees the speed, so the control-answer wait counts
            // from that moment.
            if (!speedConfirmedAt) speedConfirmedAt = now;
            // The answer to the DTR request (after the one to "no flow
            // control") says whether the far port has control lines at all.
            const auto answer = decoder_.controlAnswer();
            if (answer && (*answer == kControlDtrOn || *answer == kControlDtrOff)) {
                controlLines_ = true;
                return true;
            }
            // Two control answers mean both the no-flow and the DTR requests were answered. If
            // neither carried a DTR state, the port opens with controlLines_ false.
            if (decoder_.controlAnswers() >= 2) return true;              // answered, but with no DTR state
            if (now - *speedConfirmedAt >= kControlAnswerMs) return true; // no lines to speak of
        }
        // The overall time-out applies only until the speed is confirmed. Unsigned subtraction
        // keeps now - start correct across a tick wrap.
        if (!speedConfirmedAt && now - start >= static_cast<std::uint32_t>(kNegotiationTimeoutMs)) {
            showFailure("Serwer " + portName_ + " nie odpowiedział na ustawienia portu (RFC 2217) w ciągu " +
                        std::to_string(kNegotiationTimeoutMs / 1000) + " s.");
            return false;
        }
        // Waits up to 50 ms for more answers. A lost connection or a failed reply ends the open.
        if (pump(50) < 0) return false;
    }
}

// Clears lost_ so a later open starts fresh. The decoder is reset by openDevice instead.
void NetworkPort::closeDevice() {
    connection_->close();
    received_.clear();
    lost_ = false;
}

int NetworkPort::pump(int timeoutMs) {
    if (lost_) return -1;
    std::uint8_t chunk[kReceiveChunk];
    const TcpConnection::Received r = connection_->receive(chunk, sizeof chunk, timeoutMs);
    // A zero count without closed is just a time-out and returns 0, which ends the purge loops.
    if (r.closed) {
        connectionLost();
        return -1;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(chunk), r.count);
    if (rfc2217()) {
        std::string replies;
        // The decoder appends data bytes to received_ and puts into replies what must go back to
        // the server. Replies are sent before pump returns, so negotiation moves on while reading.
        decoder_.feed(bytes, received_, replies);
        if (!replies.empty() && !sendRaw(replies)) return -1;
    } else {
        received_.append(bytes);
    }
    return static_cast<int>(r.count);
}

bool NetworkPort::sendRaw(const std::string& bytes) {
    const std::uint32_t start = clock_.tick();
    // The budget matches the driver's write time-out: 3000 ms plus perByteMs_ per byte. For
    // example, 100 bytes at 9600 baud allow 3200 ms.
    const auto allowed = static_cast<std::uint32_t>(3000 + perByteMs_ * static_cast<long>(bytes.size()));
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        // Each send gets only what is left of the budget, so a server that takes bytes slowly
        // still fails within the allowed time.
        const std::uint32_t spent = clock_.tick() - start;
        if (spent >= allowed) return false;
        const TcpConnection::Sent s =
            connection_->send(reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset,
                              bytes.size() - offset, static_cast<int>(allowed - spent));
        // Only a failed send marks the connection lost. Running out of time returns false with
        // lost_ unchanged.
        if (s.failed) {
            connectionLost();
            return false;
        }
        // Partial sends are normal; the loop resends from offset.
        offset += s.count;
    }
    return true;
}

void NetworkPort::connectionLost() {
    // The message appears once per loss; later callers see only lost_.
    if (lost_) return;
    lost_ = true;
    showFailure("Połączenie z " + portName_ + " zostało zerwane.");
}

SerialPort::Io NetworkPort::readSome(std::uint8_t* buffer, std::size_t max) {
    const std::uint32_t start = clock_.tick();
    // Mirrors the driver's read time-out: 100 ms plus 1 ms per byte asked for, so max 1 waits at
    // most 101 ms.
    const auto allowed = static_cast<std::uint32_t>(100 + max);
    // Returns as soon as any data is buffered, even if that is less than max. Only an empty buffer
    // waits.
    while (received_.empty()) {
        const std::uint32_t spent = clock_.tick() - start;
        if (spent >= allowed) break;
        if (lost_) {
            // A broken connection reads as a silent line, so the link ends on
            // its own time-outs rather than spinning.
            clock_.sleep(allowed - spent);
            break;
        }
        // pump's result is not needed here, because received_ and lost_ show what happened.
        pump(static_cast<int>(allowed - spent));
    }
    // n is zero after a time-out, which returns done(0) rather than a failure.
    const std::size_t n = std::min(max, received_.size());
    std::copy_n(received_.begin(), n, buffer);
    received_.erase(0, n);
    return Io::done(n);
}

SerialPort::Io NetworkPort::writeSome(const std::uint8_t* data, std::size_t size) {
    if (lost_) return Io::failed(0, kLostReason);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // rfc2217 data passes through telnet::escapeData with the decoder's binary-mode state. The
    // count reported is the caller's size. A send that times out without a loss is reported as the
    // server not taking data.
    if (!sendRaw(rfc2217() ? telnet::escapeData(bytes, decoder_.sendsBinary()) : std::string(bytes)))
        return Io::failed(0, lost_ ? kLostReason : "serwer nie przyjmuje danych");
    // 1 start, 7 data, 1 parity and 2 stop bits a character: the register's line.
    const std::uint64_t now = nowUs();
    // The far line starts this block at whichever is later, when it becomes free or now. For
    // example, 10 bytes at 9600 baud add 10 * 11 * 1000000 / 9600 = 11458 µs.
    lineFreeUs_ = std::max(lineFreeUs_, now) + size * 11u * 1000000u / static_cast<unsigned>(baudRate_);
    return Io::done(size);
}

SerialPort::Io NetworkPort::waitTransmitEmpty() {
    if (lost_) return Io::failed(0, kLostReason);
    const std::uint32_t start = clock_.tick();
    // First waits for the socket's send queue to drain, checking every kSignalWaitMs, for up to
    // 3000 ms.
    while (connection_->unsentBytes() > 0) {
        if (clock_.tick() - start >= 3000u) return Io::failed(0, "serwer nie odbiera danych");
        clock_.sleep(kSignalWaitMs);
    }
    // The far line carries the bytes after they have reached the server;
    // counting from the write keeps the purge on the early side.
    const std::uint64_t now = nowUs();
    // The remaining line time is cut to whole milliseconds; if that moment has already passed,
    // there is no sleep.
    if (lineFreeUs_ > now) clock_.sleep(static_cast<std::uint32_t>((lineFreeUs_ - now) / 1000u));
    return Io::done();
}

SerialPort::Io NetworkPort::purgeInput() {
    // Drains without waiting until a pump reads nothing or finds the connection lost. It then
    // drops all buffered data, including data decoded from rfc2217.
    while (pump(0) > 0) {
    }
    received_.clear();
    return Io::done();
}

SerialPort::Io NetworkPort::setControlLine(int line, bool on) {
    // Checked before lost_, so on a tcp port this always succeeds, even after the connection
    // breaks.
    if (!rfc2217()) return Io::done(); // the server's own settings hold the lines
    if (lost_) return Io::failed(0, kLostReason);
    using namespace telnet;
    const std::uint8_t value =
        line == LineDtr ? (on ? kControlDtrOn : kControlDtrOff) : (on ? kControlRtsOn : kControlRtsOff);
    if (!sendRaw(setControl(value))) return Io::failed(0, kLostReason);
    return Io::done();
}

SerialPort::Io NetworkPort::readModemStatus(ModemStatus& status) {
    // A lost connection returns the empty status, not a failure.
    if (lost_) {
        status = {};
        return Io::done();
    }
    if (!rfc2217() || !controlLines_) {
        // Like a pseudo-terminal: nothing to read, the lines count as on.
        status = {true, true, false, false};
        return Io::done();
    }
    // Handles pending modem-state notices first so the decoder's state is current; this can itself
    // discover the loss.
    while (pump(0) > 0) {
    }
    if (lost_) {
        status = {};
        return Io::done();
    }
    // Before any notice has arrived, value_or(0) reads every line as off.
    const std::uint8_t bits = decoder_.modemState().value_or(0);
    using namespace telnet;
    status = {(bits & kModemCts) != 0, (bits & kModemDsr) != 0, (bits & kModemRing) != 0,
              (bits & kModemCd) != 0};
    return Io::done();
}

} // namespace zelny
