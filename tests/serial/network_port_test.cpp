// The network port on a scripted connection: what it asks of the device
// server, how the link's timers map onto the connection, and what each failure
// shows.
#include "serial/NetworkPort.h"
#include "serial/TelnetCodec.h"
#include "support/ByteString.h"
#include "support/FakeClock.h"
#include "support/RecordingReporter.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace zelny;
using namespace zelny::testing;

namespace {

// A connection whose far end is played by the test. A receive that finds
// nothing waits its whole time on the fake clock.
class ScriptedConnection final : public TcpConnection {
public:
    explicit ScriptedConnection(FakeClock& clock) : clock_(clock) {}

    // Records the host and port it was given, counts the calls and returns the scripted outcome.
    // The time-out is ignored.
    Connect connect(const std::string& h, int p, int /*timeoutMs*/) override {
        host = h;
        port = p;
        ++connects;
        return outcome;
    }
    // Hands out queued chunks from the front, at most max bytes at a time, and keeps the rest of a
    // chunk for the next call. With nothing queued it reports the closed peer, or else returns
    // nothing after the full time-out.
    Received receive(std::uint8_t* buffer, std::size_t max, int timeoutMs) override {
        if (!incoming.empty()) {
            std::string& chunk = incoming.front();
            const std::size_t n = std::min(max, chunk.size());
            std::copy_n(chunk.begin(), n, buffer);
            chunk.erase(0, n);
            if (chunk.empty()) incoming.pop_front();
            return {n, false};
        }
        if (peerClosed) return {0, true};
        // Moving the fake clock forward by the whole time-out lets tests measure how long reads
        // wait without sleeping in real time.
        clock_.advance(static_cast<std::uint32_t>(timeoutMs));
        return {};
    }
    // Once the peer has closed, every send fails with that message. Otherwise the bytes are
    // recorded, and onSend may queue the server's reply.
    Sent send(const std::uint8_t* data, std::size_t size, int /*timeoutMs*/) override {
        if (peerClosed) return {0, true, "połączenie zerwane"};
        sent.append(reinterpret_cast<const char*>(data), size);
        if (onSend) onSend(*this);
        return {size, false, {}};
    }
    // Each look while unsentLooks is above zero finds one byte still queued and lowers the count:
    // with 3, three looks find 1 and the fourth finds 0.
    long unsentBytes() override { return unsentLooks > 0 ? (--unsentLooks, 1) : 0; }
    void close() override { ++closes; }

    Connect outcome{Outcome::Connected, {}};
    std::string host;
    int port = 0;
    int connects = 0;
    int closes = 0;
    std::string sent;
    std::deque<std::string> incoming;
    bool peerClosed = false;
    int unsentLooks = 0; // how many looks at the send queue still find it not empty
    std::function<void(ScriptedConnection&)> onSend;

private:
    FakeClock& clock_;
};

// A device server with COM port control answering the opening requests.
// dtrAnswer: 8/9 for a far port with control lines, 7 for one without.
void answerNegotiation(ScriptedConnection& c, int dtrAnswer, std::uint32_t baud = 19200) {
    // The reply is queued as a single chunk, and it ends with the two answers the port expects.
    // The speed is sent as four bytes, most significant first: 9600 becomes 0x00 0x00 0x25 0x80.
    c.onSend = [dtrAnswer, baud](ScriptedConnection& self) {
        self.onSend = nullptr; // the opening requests come in one write
        self.incoming.push_back(
            bytes({255, 253, 44, 255, 253, 0, 255, 251, 0}) +
            telnet::comPortCommand(101,
                                   std::string{static_cast<char>(baud >> 24), static_cast<char>(baud >> 16),
                                               static_cast<char>(baud >> 8), static_cast<char>(baud)}) +
            bytes({255, 250, 44, 105, 1, 255, 240}) + bytes({255, 250, 44, 105, dtrAnswer, 255, 240}));
    };
}

struct NetworkPortTest : ::testing::Test {
    // Each call creates a new connection on the shared fake clock and a new port that owns it.
    // connection then points at the newest one, so scripting must follow the make call it belongs
    // to.
    NetworkPort& make(const std::string& name) {
        auto owned = std::make_unique<ScriptedConnection>(clock);
        connection = owned.get();
        port = std::make_unique<NetworkPort>(reporter, name, std::move(owned), clock);
        return *port;
    }
    FakeClock clock;
    RecordingReporter reporter;
    ScriptedConnection* connection = nullptr;
    std::unique_ptr<NetworkPort> port;
};

} // namespace

// Raw TCP sends byte 255 unchanged and SetLine sends nothing. DSR and CTS always read on and CD
// reads off, and nothing is reported.
TEST_F(NetworkPortTest, RawTcpCarriesBytesAsTheyAreAndHasNoLinesToSet) {
    NetworkPort& p = make("tcp://kasa.sklep:4001");
    ASSERT_TRUE(p.Open(1, 19200, 7, 2, 'O'));
    EXPECT_EQ(connection->host, "kasa.sklep");
    EXPECT_EQ(connection->port, 4001);
    p.SetLine(LineDtr, 1);
    p.WriteBlock(bytes({2, 255, 'A', '\r'}));
    EXPECT_EQ(connection->sent, bytes({2, 255, 'A', '\r'}));
    EXPECT_TRUE(p.GetLine(LineDsr));
    EXPECT_TRUE(p.GetLine(LineCts));
    EXPECT_FALSE(p.GetLine(LineCd));
    connection->incoming.push_back(bytes({6, 255}));
    EXPECT_EQ(p.ReadByte(), 6);
    EXPECT_EQ(p.ReadByte(), 255);
    EXPECT_TRUE(reporter.lines.empty());
}

TEST_F(NetworkPortTest, Rfc2217SetsTheFarPortAndEscapesBothWays) {
    NetworkPort& p = make("rfc2217://10.0.0.7:2217");
    // The server confirms 9600, the speed asked for, so Open succeeds.
    answerNegotiation(*connection, 8, 9600);
    ASSERT_TRUE(p.Open(1, 9600, 7, 2, 'O'));
    EXPECT_TRUE(p.farControlLines());
    using namespace telnet;
    // Open sends everything in this order: negotiation, speed, data size, parity, stop bits, no
    // flow control, the modem-state mask, and the DTR request.
    EXPECT_EQ(connection->sent,
              openingNegotiation() + setBaudRate(9600) + comPortCommand(kSetDataSize, "\x07") +
                  comPortCommand(kSetParity, "\x02") + comPortCommand(kSetStopSize, "\x02") +
                  setControl(kControlNoFlow) + comPortCommand(kSetModemStateMask, "\xff") +
                  setControl(kControlRequestDtr));

    connection->sent.clear();
    p.SetLine(LineDtr, 1);
    p.SetLine(LineRts, 0);
    p.WriteBlock(bytes({2, 255, '\r'}));
    // Line changes go out as control commands ahead of the data, and the data byte 255 is sent
    // doubled.
    EXPECT_EQ(connection->sent,
              setControl(kControlDtrOn) + setControl(kControlRtsOff) + bytes({2, 255, 255, '\r'}));

    // DSR follows the server's notices; data between them is kept.
    EXPECT_FALSE(p.GetLine(LineDsr));
    // The chunk holds 'A', a doubled 255 that is one data byte, a state notice, and 'B'. GetLine
    // applies the notice and keeps the three data bytes for ReadByte.
    connection->incoming.push_back(bytes({'A', 255, 255, 255, 250, 44, 107, 0x20, 255, 240, 'B'}));
    EXPECT_TRUE(p.GetLine(LineDsr));
    EXPECT_FALSE(p.GetLine(LineCts));
    EXPECT_EQ(p.ReadByte(), 'A');
    EXPECT_EQ(p.ReadByte(), 255);
    EXPECT_EQ(p.ReadByte(), 'B');
    EXPECT_TRUE(reporter.lines.empty());
}

TEST_F(NetworkPortTest, FarPortWithoutControlLinesReadsAsOn) {
    // A server in front of a device without modem lines cannot tell DTR's state.
    NetworkPort& p = make("rfc2217://127.0.0.1:2217");
    // With answer 7 the far port reports no control lines. A later notice of 0 still leaves DSR
    // and CTS reading on.
    answerNegotiation(*connection, 7);
    ASSERT_TRUE(p.Open(1, 19200, 7, 2, 'O'));
    EXPECT_FALSE(p.farControlLines());
    connection->incoming.push_back(bytes({255, 250, 44, 107, 0, 255, 240}));
    EXPECT_TRUE(p.GetLine(LineDsr));
    EXPECT_TRUE(p.GetLine(LineCts));
}

TEST_F(NetworkPortTest, TransmitEmptyWaitsForTheLineFromTheWriteThenPurges) {
    NetworkPort& p = make("tcp://kasa:4001");
    ASSERT_TRUE(p.Open(1, 19200, 7, 2, 'O'));
    connection->incoming.push_back("AB");
    EXPECT_EQ(p.ReadByte(), 'A'); // 'B' waits in the port's own buffer
    connection->incoming.push_back("stale");
    // Three looks at the send queue find it not empty, and together they take the 3 ms counted in
    // the wait.
    connection->unsentLooks = 3;
    const std::uint32_t before = clock.tick();
    p.WriteBlock(std::string(192, 'x'));
    // 192 characters of 11 bits at 19200 baud: 110 ms from the write, the
    // 3 ms the send queue took included.
    EXPECT_EQ(clock.tick() - before, 110u);
    // The port's own buffer survives the purge, and only what was still on the connection is
    // thrown away.
    EXPECT_EQ(p.ReadByte(), 'B');
    EXPECT_EQ(p.ReadByte(), ReadNothing); // what had come on the connection is gone
}

TEST_F(NetworkPortTest, ConnectionFailuresShowTheirMessage) {
    using O = TcpConnection::Outcome;
    // For UnknownHost a detail is added in parentheses, while for Failed the detail is the whole
    // reason.
    const std::tuple<TcpConnection::Connect, const char*> cases[] = {
        {{O::UnknownHost, {}},
         "Nie można połączyć się z tcp://kasa.invalid:4001: nieznana nazwa hosta \"kasa.invalid\"."},
        {{O::UnknownHost, "serwer nazw nie odpowiada"},
         "Nie można połączyć się z tcp://kasa.invalid:4001: nieznana nazwa hosta \"kasa.invalid\" (serwer "
         "nazw "
         "nie odpowiada)."},
        {{O::Refused, {}},
         "Nie można połączyć się z tcp://kasa.invalid:4001: połączenie odrzucone (na porcie 4001 nikt nie "
         "nasłuchuje)."},
        {{O::TimedOut, {}}, "Nie można połączyć się z tcp://kasa.invalid:4001: brak odpowiedzi w ciągu 5 s."},
        {{O::Failed, "sieć nieosiągalna"},
         "Nie można połączyć się z tcp://kasa.invalid:4001: sieć nieosiągalna."},
    };
    for (const auto& [outcome, message] : cases) {
        SCOPED_TRACE(message);
        // Clearing the reporter and making a new port for each case leaves exactly one message to
        // compare.
        reporter.lines.clear();
        NetworkPort& p = make("tcp://kasa.invalid:4001");
        connection->outcome = outcome;
        EXPECT_FALSE(p.Open(1, 19200, 7, 2, 'O'));
        EXPECT_FALSE(p.isOpen());
        EXPECT_EQ(reporter.lines, std::vector<std::string>{message});
    }
}

TEST_F(NetworkPortTest, MalformedAddressAndBadSpeedFailBeforeConnecting) {
    NetworkPort& bad = make("tcp://kasa");
    EXPECT_FALSE(bad.Open(1, 19200, 7, 2, 'O'));
    // The malformed address is rejected while parsing, before any connection is tried.
    EXPECT_EQ(connection->connects, 0);
    ASSERT_EQ(reporter.lines.size(), 1u);
    EXPECT_NE(reporter.lines[0].find("brak numeru portu"), std::string::npos);

    NetworkPort& slow = make("tcp://kasa:4001");
    // 2000 is not an accepted speed, so Open fails before connecting as well.
    EXPECT_FALSE(slow.Open(1, 2000, 7, 2, 'O'));
    EXPECT_EQ(connection->connects, 0);
    EXPECT_EQ(reporter.lines.back(), "Nieprawidlowa predkosc transmisji (parametr /B)");
}

TEST_F(NetworkPortTest, Rfc2217NegotiationFailures) {
    struct Case {
        const char* what;
        std::function<void(ScriptedConnection&)> server;
        const char* message;
        std::uint32_t timeMs; // how long Open took
    };
    // A refusal fails at once, and silence costs the full 3 s wait. A server that sets a different
    // speed fails with both speeds named in the message.
    const Case cases[] = {
        {"refuses COM port control",
         [](ScriptedConnection& c) {
             c.incoming.push_back(bytes({255, 254, 44}));
         },
         "Serwer rfc2217://kasa:2217 nie obsługuje sterowania portem (RFC 2217); użyj adresu "
         "tcp://kasa:2217.",
         0},
        {"stays silent", [](ScriptedConnection&) {},
         "Serwer rfc2217://kasa:2217 nie odpowiedział na ustawienia portu (RFC 2217) w ciągu 3 s.", 3000},
        {"sets another speed", [](ScriptedConnection& c) { answerNegotiation(c, 8, 9600); },
         "Serwer rfc2217://kasa:2217 nie ustawił prędkości 19200 (odpowiedział 9600).", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reporter.lines.clear();
        NetworkPort& p = make("rfc2217://kasa:2217");
        c.server(*connection);
        const std::uint32_t before = clock.tick();
        EXPECT_FALSE(p.Open(1, 19200, 7, 2, 'O'));
        // The fake clock measures how long Open took, with up to 50 ms allowed beyond the case's
        // time.
        EXPECT_GE(clock.tick() - before, c.timeMs);
        EXPECT_LE(clock.tick() - before, c.timeMs + 50);
        EXPECT_EQ(reporter.lines, std::vector<std::string>{c.message});
        // Each failed negotiation closes the connection.
        EXPECT_GE(connection->closes, 1);
    }
}

TEST_F(NetworkPortTest, DroppedConnectionReadsAsSilenceNotAsAByte) {
    NetworkPort& p = make("rfc2217://kasa:2217");
    answerNegotiation(*connection, 8);
    ASSERT_TRUE(p.Open(1, 19200, 7, 2, 'O'));
    connection->incoming.push_back("AC");
    connection->peerClosed = true;
    // Bytes that arrived before the peer closed can still be read.
    EXPECT_EQ(p.ReadByte(), 'A');
    EXPECT_EQ(p.ReadByte(), 'C');
    const std::uint32_t before = clock.tick();
    // Never ReadFailed (4), which the link would take for the register's EOT.
    EXPECT_EQ(p.ReadByte(), ReadNothing);
    EXPECT_EQ(clock.tick() - before, 350u); // the read's own time, no spinning
    EXPECT_EQ(p.ReadByte(), ReadNothing);
    // After the drop, a write fails and is reported, and DSR reads off.
    p.WriteBlock("\x05");
    EXPECT_FALSE(p.GetLine(LineDsr));
    // The drop is reported once, even though ReadNothing came twice, and the failed write adds its
    // own line.
    EXPECT_EQ(reporter.lines, (std::vector<std::string>{"Połączenie z rfc2217://kasa:2217 zostało zerwane.",
                                                        "Blad wyslania do portu. połączenie zerwane"}));
}
