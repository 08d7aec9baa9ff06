// zelny4-cli reaching zelny4-sim through the network: ser2net in front of the
// register's pseudo-terminal (a raw TCP accepter and a Telnet RFC 2217 one),
// a peer that drops the connection in the middle of a transfer, a refused
// port and a name that does not resolve.
#include "support/SimLine.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>

using namespace zelny;
using namespace zelny::test;
namespace fs = std::filesystem;

namespace {

// Returns an empty string when ser2net is in none of the three folders; the test skips on that.
std::string ser2netProgram() {
    for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/usr/bin"})
        if (fs::exists(fs::path(dir) / "ser2net")) return (fs::path(dir) / "ser2net").string();
    return {};
}

// A TCP port on 127.0.0.1 that nothing listens on at the moment.
int freePort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    close(fd);
    return ntohs(a.sin_port);
}

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// ser2net with a raw accepter in front of one device and an RFC 2217 one in
// front of another.
class Ser2net {
public:
    // Writes a two-connection config, one raw TCP accepter and one Telnet RFC 2217 accepter, each
    // reaching its device at 19200 8N1. It then runs ser2net with its output in ser2net.log. It
    // waits up to 100 × 50 ms for both ports to accept, but returns anyway; the test's own check
    // reports a failed start with the log.
    Ser2net(const fs::path& dir, const std::string& rawDevice, const std::string& rfc2217Device)
        : rawPort(freePort()), rfc2217Port(freePort()) {
        const fs::path config = dir / "ser2net.yaml";
        writeBytes(config, "connection: &raw\n"
                           "  accepter: tcp,127.0.0.1," +
                               std::to_string(rawPort) +
                               "\n"
                               "  connector: serialdev," +
                               rawDevice +
                               ",19200n81,local\n"
                               "connection: &rfc2217\n"
                               "  accepter: telnet(rfc2217),tcp,127.0.0.1," +
                               std::to_string(rfc2217Port) +
                               "\n"
                               "  connector: serialdev," +
                               rfc2217Device + ",19200n81,local\n");
        const std::string program = ser2netProgram();
        const std::string log = (dir / "ser2net.log").string();
        const std::string pidFile = (dir / "ser2net.pid").string();
        pid_ = fork();
        if (pid_ == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            execl(program.c_str(), program.c_str(), "-n", "-u", "-c", config.c_str(), "-P", pidFile.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && !(accepts(rawPort) && accepts(rfc2217Port)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The server runs until this object goes, then is stopped and reaped.
    ~Ser2net() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // Copying is deleted so only one object kills and waits for the process.
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    const int rawPort;
    const int rfc2217Port;

private:
    pid_t pid_ = -1;
};

// Passes the PC's bytes to the register's pseudo-terminal and back, and
// drops the connection once the PC has sent a given number of data packets.
class DroppingPeer {
public:
    // Listens on a free loopback port with a backlog of one. serve runs on its own thread from the
    // start.
    DroppingPeer(const std::string& device, int packets) : port(freePort()) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listen_, 1);
        thread_ = std::thread([this, device, packets] { serve(device, packets); });
    }
    // serve polls in 50 ms steps, so after stop_ is set the join ends within about that time.
    ~DroppingPeer() {
        stop_ = true;
        thread_.join();
        close(listen_);
    }
    DroppingPeer(const DroppingPeer&) = delete;
    DroppingPeer& operator=(const DroppingPeer&) = delete;

    const int port;
    // Set by the serving thread once both ends are closed and read by the test thread, hence
    // atomic.
    std::atomic<bool> dropped{false};

private:
    // Waits for one client, then sets the pseudo-terminal raw so bytes pass unchanged. Each 0x02
    // byte from the client counts as one packet. The chunk holding the last counted byte is still
    // forwarded before the loop ends. Example: with 3, the third 0x02 reaches the register, then
    // the connection closes.
    void serve(const std::string& device, int packets) {
        pollfd l{listen_, POLLIN, 0};
        while (!stop_ && poll(&l, 1, 50) <= 0) {
        }
        if (stop_) return;
        const int client = accept(listen_, nullptr, nullptr);
        const int line = open(device.c_str(), O_RDWR | O_NOCTTY);
        termios mode{};
        tcgetattr(line, &mode);
        cfmakeraw(&mode);
        tcsetattr(line, TCSANOW, &mode);
        int seen = 0;
        while (!stop_ && seen < packets) {
            pollfd fds[2] = {{client, POLLIN, 0}, {line, POLLIN, 0}};
            if (poll(fds, 2, 50) <= 0) continue;
            char buf[512];
            if (fds[0].revents & POLLIN) {
                const ssize_t n = read(client, buf, sizeof buf);
                // The client closing or a read error also ends the relay.
                if (n <= 0) break;
                seen += static_cast<int>(std::count(buf, buf + n, '\x02'));
                (void)!write(line, buf, static_cast<std::size_t>(n));
            }
            if (fds[1].revents & POLLIN) {
                const ssize_t n = read(line, buf, sizeof buf);
                // Bytes from the register go back to the client as they are.
                if (n > 0) (void)!write(client, buf, static_cast<std::size_t>(n));
            }
        }
        // Closing the client socket is what the program sees as the dropped connection.
        close(client);
        close(line);
        dropped = true;
    }

    int listen_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class NetworkPorts : public testing::Test {
protected:
    fs::path dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());

    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Static so roundTrip can call it from another thread with its own folder. It appends the
    // model, speed and port to the arguments. It runs the program with LC_ALL=C and a TMPDIR
    // inside that folder.
    static CliResult cli(const fs::path& folder, std::vector<std::string> args, const std::string& port) {
        for (const char* a : {"--model", "275", "--baud", "19200", "--port"})
            args.emplace_back(a);
        args.push_back(port);
        const fs::path tmp = folder / "tmp";
        fs::create_directories(tmp);
        return runCli(folder, args, "LC_ALL=C TMPDIR=" + shellQuote(tmp.string()));
    }
    CliResult cli(std::vector<std::string> args, const std::string& port) const {
        return cli(dir, std::move(args), port);
    }

    // Loads only the section whose bit is 1 << index and returns its rows for comparison.
    static std::vector<std::string> sectionRows(const std::string& file, int index) {
        DocFixture f;
        f.doc.LoadDocument(file, 1 << index, true);
        return DocFixture::rows(*f.dm.TableByIndex(index));
    }

    // Sends the three tables of a document through the port, reads them back
    // with their counters and compares. Runs on a thread of its own, in its
    // own folder; what failed comes back as text.
    static std::string roundTrip(const fs::path& folder, const std::string& port) {
        std::string failures;
        DocFixture doc;
        // The first group is named after the folder, so the two concurrent round trips send
        // different data.
        const std::string first = "Gęślą " + folder.filename().string();
        doc.group(1, first.c_str(), "A", "2.5", "1", 0);
        doc.group(2, "Pieczywo", "B", "0");
        for (int n = 1; n <= 40; ++n) {
            const std::string codeName = "Kod " + std::to_string(n);
            const std::string price = std::to_string(n) + ".99";
            // Codes alternate between groups 1 and 2 via 1 + n % 2; code n is priced n.99.
            doc.code(n, codeName.c_str(), 1 + n % 2, price.c_str(), "1");
        }
        doc.deposit(2, "0.75");
        doc.deposit(3, "1");
        const std::string sent = (folder / "dok.ZTX").string();
        doc.doc.SaveDocument(sent, SectionGroups | SectionCodes | SectionDeposits);

        // The order must match the section indices 0, 1 and 2 that TableByIndex and sectionRows
        // use in the read loop.
        const char* tables[] = {"grupy", "kody", "kaucje"};
        for (const char* table : tables) {
            const CliResult r = cli(folder, {"send", table, sent}, port);
            if (r.status != 0) failures += std::string("send ") + table + ": " + r.err + "\n";
        }
        for (int i = 0; i < 3; ++i) {
            const std::string out = (folder / (std::string(tables[i]) + ".ZTX")).string();
            const CliResult r = cli(folder, {"read", tables[i], "-o", out, "--counters"}, port);
            if (r.status != 0) {
                failures += std::string("read ") + tables[i] + ": " + r.err + "\n";
                // A failed read leaves no rows worth comparing.
                continue;
            }
            if (sectionRows(out, i) != DocFixture::rows(*doc.dm.TableByIndex(i)))
                failures += std::string("read ") + tables[i] + ": other rows than were sent\n";
        }
        return failures;
    }
};

} // namespace

// Runs a full round trip through both kinds of ser2net accepter, each in front of its own
// simulated register. It skips when ser2net is missing.
TEST_F(NetworkPorts, AllTablesBothWaysThroughADeviceServerRawAndRfc2217) {
    if (ser2netProgram().empty())
        GTEST_SKIP() << "ser2net is not installed (scripts/install-deps installs it)";
    // Two registers, each line paced at the link's speed as a real one behind
    // a device server is: their answers come after the packet's wire time.
    const fs::path raw = dir / "surowy", telnet = dir / "telnet";
    fs::create_directories(raw);
    fs::create_directories(telnet);
    SimLine rawSim(raw,
                   {"--model", "275", "--state", (raw / "kasa.txt").string(), "--pace", "--baud", "19200"});
    SimLine telnetSim(
        telnet, {"--model", "275", "--state", (telnet / "kasa.txt").string(), "--pace", "--baud", "19200"});
    Ser2net server(dir, rawSim.port(), telnetSim.port());
    // If ser2net did not start listening, its log is shown.
    ASSERT_TRUE(accepts(server.rawPort) && accepts(server.rfc2217Port)) << readBytes(dir / "ser2net.log");

    // The two kinds at once: the link spends most of its time waiting.
    std::string rawFailures;
    // rawFailures is captured by reference and read only after the join below.
    std::thread rawTrip(
        [&] { rawFailures = roundTrip(raw, "tcp://127.0.0.1:" + std::to_string(server.rawPort)); });
    const std::string telnetFailures =
        roundTrip(telnet, "rfc2217://127.0.0.1:" + std::to_string(server.rfc2217Port));
    rawTrip.join();
    EXPECT_EQ(rawFailures, "");
    EXPECT_EQ(telnetFailures, "");
}

// The register holds one code. The peer cuts the link after the PC's third 0x02 byte, partway
// through sending 200 codes. The program must fail with status 1 and print nothing on stdout, and
// the register's state file must stay as before.
TEST_F(NetworkPorts, DroppedConnectionIsAnErrorAndLeavesTheRegisterAsItWas) {
    writeBytes(dir / "kasa.txt", "[11]\n   7, 1,01,     0.99,Chleb           ,         3.96,    4.000,\n");
    SimLine sim(dir, {"--model", "275", "--state", path("kasa.txt"), "--pace", "--baud", "19200"});
    const std::string before = readBytes(dir / "kasa.txt");
    DroppingPeer peer(sim.port(), 3);

    DocFixture doc;
    for (int n = 1; n <= 200; ++n) {
        const std::string codeName = "Kod " + std::to_string(n);
        doc.code(n, codeName.c_str(), 1, "1.50", "1");
    }
    doc.doc.SaveDocument(path("kody.ZTX"), SectionCodes);
    const std::string port = "tcp://127.0.0.1:" + std::to_string(peer.port);
    const auto start = std::chrono::steady_clock::now();
    const CliResult r = cli({"send", "kody", path("kody.ZTX")}, port);
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_TRUE(peer.dropped);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Połączenie z " + port + " zostało zerwane."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Błąd transmisji"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Within the link's own time-outs (three waits of six seconds for an answer).
    EXPECT_LT(took, std::chrono::seconds(40));
    // Gives the simulator a moment before its state file and log are checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(readBytes(dir / "kasa.txt"), before);
    EXPECT_NE(sim.log().find("sesja przerwana"), std::string::npos) << sim.log();
}

TEST_F(NetworkPorts, RefusedPortUnknownHostAndMalformedAddress) {
    // The port is free when chosen, so the connection is expected to be refused.
    const int closed = freePort();
    CliResult r = cli({"read", "grupy", "-o", path("g.ZTX")}, "tcp://127.0.0.1:" + std::to_string(closed));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Nie można połączyć się z tcp://127.0.0.1:" + std::to_string(closed) +
                         ": połączenie odrzucone (na porcie " + std::to_string(closed) +
                         " nikt nie nasłuchuje)."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Błąd otwarcia COMa"), std::string::npos) << r.err;

    // Names under .invalid are reserved and never resolve.
    r = cli({"read", "grupy", "-o", path("g.ZTX")}, "rfc2217://kasa.invalid:2217");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Nie można połączyć się z rfc2217://kasa.invalid:2217: nieznana nazwa hosta "
                         "\"kasa.invalid\""),
              std::string::npos)
        << r.err;

    // A port that is not a number is a usage error, status 2, unlike the two network failures,
    // which end with 1.
    r = cli({"read", "grupy", "-o", path("g.ZTX")}, "tcp://kasa:port");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Nieprawidłowy adres portu sieciowego \"tcp://kasa:port\": numer portu musi być "
                         "liczbą od 1 do 65535."),
              std::string::npos)
        << r.err;
    // None of the three failures may leave an output file.
    EXPECT_FALSE(fs::exists(dir / "g.ZTX"));
}
