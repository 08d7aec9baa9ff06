// The POSIX port on a pseudo-terminal, and where port names lead.
#include "serial/PortNames.h"
#include "serial/SerialPortPosix.h"
#include "support/RecordingReporter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelny;
using namespace zelny::testing;

namespace {

// The far end of a pseudo-terminal, as a virtual register would hold it.
class PtyMaster {
public:
    // If posix_openpt, grantpt or unlockpt fails, the slave path stays empty; the session test
    // asserts on that before it uses the path. O_NOCTTY keeps the pseudo-terminal from becoming
    // the test process's controlling terminal.
    PtyMaster() {
        fd_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (fd_ >= 0 && grantpt(fd_) == 0 && unlockpt(fd_) == 0) slave_ = ptsname(fd_);
    }
    ~PtyMaster() {
        if (fd_ >= 0) close(fd_);
    }
    const std::string& slavePath() const { return slave_; }
    // A fatal assertion inside a void helper returns only from the helper, so a short write fails
    // the test but lets the caller carry on.
    void send(std::string_view bytes) {
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Gathers until n bytes have arrived, a poll waits two seconds with nothing, or read gives an
    // error or end of file; the result can therefore be shorter than n.
    std::string receive(std::size_t n) {
        std::string got;
        while (got.size() < n) {
            pollfd pfd{fd_, POLLIN, 0};
            if (poll(&pfd, 1, 2000) <= 0) break;
            char buf[256];
            const ssize_t r = read(fd_, buf, sizeof buf);
            if (r <= 0) break;
            got.append(buf, static_cast<std::size_t>(r));
        }
        return got;
    }

private:
    int fd_ = -1;
    std::string slave_;
};

} // namespace

// An empty name picks ttyS at the number minus one, and COMn maps to ttyS(n-1) in either case
// whatever the number. An absolute path passes unchanged, and any other name, COM0 and COMA
// included, is put under /dev/.
TEST(PortNames, MapToDevicePaths) {
    struct Case {
        const char* name;
        int number;
        const char* path;
    };
    for (const Case c : {Case{"", 1, "/dev/ttyS0"}, Case{"", 2, "/dev/ttyS1"}, Case{"COM7", 2, "/dev/ttyS6"},
                         Case{"com12", 1, "/dev/ttyS11"}, Case{"/dev/pts/3", 1, "/dev/pts/3"},
                         Case{"ttyUSB0", 1, "/dev/ttyUSB0"}, Case{"COM0", 1, "/dev/COM0"},
                         Case{"COMA", 1, "/dev/COMA"}, Case{"@!PKABC!@", 1, "/dev/@!PKABC!@"}})
        EXPECT_EQ(serialDevicePath(c.name, c.number), c.path) << c.name;
}

// Three sessions on one pseudo-terminal check that each Close leaves the slave ready to be opened
// again. On a pseudo-terminal CTS and DSR read as set and RING and CD as clear.
TEST(SerialPortPosix, TalksOverAPseudoTerminalSessionAfterSession) {
    PtyMaster master;
    ASSERT_FALSE(master.slavePath().empty());
    RecordingReporter reporter;
    for (int session = 0; session < 3; ++session) {
        SerialPortPosix port(reporter, master.slavePath());
        ASSERT_TRUE(port.Open(2, 19200, 7, 2, 'O')) << session;
        EXPECT_TRUE(port.isPseudoTerminal());
        EXPECT_TRUE(port.GetLine(LineCts));
        EXPECT_TRUE(port.GetLine(LineDsr));
        EXPECT_FALSE(port.GetLine(LineRing));
        EXPECT_FALSE(port.GetLine(LineCd));
        port.SetLine(LineDtr, 1);

        master.send("0\r");
        EXPECT_EQ(port.ReadByte(), '0');
        EXPECT_EQ(port.ReadByte(), '\r');
        port.WriteBlock("\x02"
                        "0/99-00/C4\r");
        EXPECT_EQ(master.receive(11), "\x02"
                                      "0/99-00/C4\r");
        port.Close();
    }
    // The streamed message is evaluated only when the check fails, when the list is not empty, so
    // front() is then valid.
    EXPECT_TRUE(reporter.lines.empty()) << reporter.lines.front();
}

// A burst is gathered while it lasts and handed out from the port's buffer:
// whatever its pieces and however it straddles a line end or the buffer's
// size, every byte comes once and in order.
TEST(SerialPortPosix, ABurstInPiecesComesWholeAndInOrder) {
    // Letters A to Z repeated over 600 bytes, so a lost, doubled or reordered byte changes the
    // comparison.
    std::string big;
    for (int i = 0; i < 600; ++i)
        big += static_cast<char>('A' + i % 26);
    const std::vector<std::vector<std::string>> bursts = {
        {"\x02", "0/9", "9-00/C4\r"},   // a block one piece at a time
        {"12\r34", "56\r", "\x06"},     // bytes after a line end, then an answer
        {big.substr(0, 300), big.substr(300)}, // more than the port's buffer
    };
    for (const auto& pieces : bursts) {
        PtyMaster master;
        RecordingReporter reporter;
        SerialPortPosix port(reporter, master.slavePath());
        ASSERT_TRUE(port.Open(2, 19200, 7, 2, 'O'));
        std::string sent;
        // Pieces go out 700 microseconds apart from another thread, so the port sees them arrive
        // separately while it reads.
        std::thread writer([&] {
            for (const std::string& piece : pieces) {
                master.send(piece);
                std::this_thread::sleep_for(std::chrono::microseconds(700));
            }
        });
        for (const std::string& piece : pieces)
            sent += piece;
        std::string got;
        // Stops once every sent byte has come or after 20 reads that give no byte; anything
        // outside 0 to 255, such as ReadNothing, counts as one of those.
        for (int idle = 0; got.size() < sent.size() && idle < 20;) {
            const int c = port.ReadByte();
            if (c >= 0 && c <= 255)
                got += static_cast<char>(c);
            else
                ++idle;
        }
        writer.join();
        EXPECT_EQ(got, sent);
        // Once the burst is read whole nothing must be left over, which would show a byte handed
        // out twice.
        EXPECT_EQ(port.ReadByte(), ReadNothing);
    }
}

TEST(SerialPortPosix, IdleReadGivesNothing) {
    PtyMaster master;
    RecordingReporter reporter;
    SerialPortPosix port(reporter, master.slavePath());
    ASSERT_TRUE(port.Open(2, 19200, 7, 2, 'O'));
    EXPECT_EQ(port.ReadByte(), ReadNothing);
}

// 14400 and 256000 must open although the test's name says they have no rate constant. 2000 is
// refused with a reporter line and leaves the port closed, and the following Open shows the device
// was released.
TEST(SerialPortPosix, RatesWithoutAConstantAreAcceptedOthersRefused) {
    PtyMaster master;
    RecordingReporter reporter;
    SerialPortPosix port(reporter, master.slavePath());
    EXPECT_TRUE(port.Open(2, 14400, 7, 2, 'O'));
    EXPECT_TRUE(port.Open(2, 256000, 7, 2, 'O'));
    EXPECT_TRUE(reporter.lines.empty());
    EXPECT_FALSE(port.Open(2, 2000, 7, 2, 'O'));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(reporter.lines, std::vector<std::string>{"Nieprawidlowa predkosc transmisji (parametr /B)"});
    // The refused open released the device.
    EXPECT_TRUE(port.Open(2, 9600, 7, 2, 'O'));
}

TEST(SerialPortPosix, MissingDeviceFailsWithTheOpenLine) {
    RecordingReporter reporter;
    // The name has no slash, so it is looked for under /dev/; the failure line carries errno 2 and
    // the system's text for it.
    SerialPortPosix port(reporter, "@!PKABC!@");
    EXPECT_FALSE(port.Open(2, 19200, 7, 2, 'O'));
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(reporter.lines,
              std::vector<std::string>{"Blad(2) otwarcia portu /dev/@!PKABC!@. No such file or directory"});
}

// Given a descriptor, the port uses it rather than opening its name, which here names no device,
// and Close must not close it.
TEST(SerialPortPosix, ModemPathUsesTheGivenDescriptorAndLeavesItOpen) {
    PtyMaster master;
    const int fd = open(master.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    RecordingReporter reporter;
    {
        SerialPortPosix port(reporter, "@!PKABC!@", fd);
        ASSERT_TRUE(port.Open(2, 19200, 7, 2, 'O'));
        port.SetLine(LineDtr, 1);
        port.SetLine(LineRts, 1);
        // Of the two line changes only the raised RTS, event 2914, is recorded on this path.
        EXPECT_EQ(reporter.events, std::vector<int>{2914});
        master.send("A");
        EXPECT_EQ(port.ReadByte(), 'A');
        port.Close();
    }
    // F_GETFD succeeds only on an open descriptor, so this proves neither Close nor the destructor
    // closed it.
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    close(fd);
    EXPECT_TRUE(reporter.lines.empty());
}
