/*
 * Starts zelny4-sim with its standard output on a pipe and takes the first line it prints as the
 * slave path of its pseudo-terminal. PtyClient opens that path the way an unprivileged user would,
 * claims it exclusively, sets it raw at 19200 baud, and reads through the same deadline-bound
 * readAll helper. SimProcess keeps status_ at -1 until the child is reaped, so later waits and
 * terminate calls return the cached status. The destructor and terminate send SIGTERM and then
 * SIGKILL if the child is still running. runProgram runs another program to the end and returns
 * what it wrote to stderr.
 */
#include "support/SimProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zelny::sim::testing {

namespace {

// argv[0] is the program path itself. A negative descriptor leaves that stream inherited, and the
// child gets this process's environment. An error reported by posix_spawn becomes an exception, so
// callers never get a pid of -1.
int spawn(const std::string& program, const std::vector<std::string>& arguments, int outFd, int errFd) {
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + program);
    return pid;
}

// Stops at the deadline, at end of file, or on a read error, and returns whatever arrived by then.
// With an empty `until` it reads 256-byte chunks. Otherwise it reads one byte at a time, so it
// stops right after the first terminator and leaves later bytes for the next call. For example,
// "/dev/pts/5\nREADY" with "\n" returns "/dev/pts/5\n".
std::string readAll(int fd, std::chrono::milliseconds timeout, std::string_view until) {
    std::string text;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        // Each poll waits only for the time still left, and a timeout or poll error ends the read.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char c[256];
        const ssize_t n = ::read(fd, c, until.empty() ? sizeof c : 1);
        if (n <= 0) break;
        text.append(c, static_cast<std::size_t>(n));
        // When `until` is set, c[0] is the only byte just read.
        if (!until.empty() && until.find(c[0]) != std::string_view::npos) break;
    }
    return text;
}

// Opens like an ordinary user: root's CAP_SYS_ADMIN would pass over an
// exclusive claim on the terminal, so it is left out of the effective set for
// the open (and put back after it).
int openAsUser(const std::string& path) {
    // data has two entries because version 3 splits each capability set into two 32-bit words;
    // CAP_SYS_ADMIN falls in the first word.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // Nothing is changed, or later restored, unless capget succeeds and the capability is actually
    // effective.
    const bool lowered =
        ::syscall(SYS_capget, &header, data) == 0 && (data[0].effective & (1u << CAP_SYS_ADMIN));
    if (lowered) {
        data[0].effective &= ~(1u << CAP_SYS_ADMIN);
        ::syscall(SYS_capset, &header, data);
    }
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    // The capability is restored whether or not the open succeeded.
    if (lowered) {
        data[0].effective |= 1u << CAP_SYS_ADMIN;
        ::syscall(SYS_capset, &header, data);
    }
    return fd;
}

} // namespace

// Without ZELNY_BIN the path is relative, so it resolves against the current directory.
std::string simProgram() {
    const char* bin = std::getenv("ZELNY_BIN");
    return std::string(bin ? bin : "build/bin") + "/zelny4-sim";
}

SimProcess::SimProcess(const std::vector<std::string>& arguments) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    // The parent closes its copy of the write end, so readAll sees end of file if the simulator
    // exits without printing a line.
    pid_ = spawn(simProgram(), arguments, out[1], -1);
    ::close(out[1]);
    // If nothing arrives within 10 s the path stays empty, which callers check for.
    slavePath_ = readAll(out[0], std::chrono::seconds(10), "\n");
    ::close(out[0]);
    if (!slavePath_.empty() && slavePath_.back() == '\n') slavePath_.pop_back();
}

SimProcess::~SimProcess() {
    if (status_ < 0) terminate();
}

int SimProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (status_ < 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // A normal exit gives its code; a signal gives 128 plus the signal number, for example
            // 143 for SIGTERM (15).
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // On timeout status_ stays -1, so a later call can still reap the child.
        if (std::chrono::steady_clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

int SimProcess::terminate() {
    if (status_ >= 0) return status_;
    ::kill(pid_, SIGTERM);
    // The child gets 10 s to end after SIGTERM before SIGKILL is sent.
    const int status = waitForExit(std::chrono::seconds(10));
    if (status < 0) {
        ::kill(pid_, SIGKILL);
        return waitForExit(std::chrono::seconds(10));
    }
    return status;
}

PtyClient::PtyClient(const std::string& path) {
    fd_ = openAsUser(path);
    if (fd_ < 0) return;
    ::ioctl(fd_, TIOCEXCL);
    termios mode{};
    tcgetattr(fd_, &mode);
    cfmakeraw(&mode);
    cfsetspeed(&mode, B19200);
    tcsetattr(fd_, TCSANOW, &mode);
}

PtyClient::~PtyClient() {
    if (fd_ >= 0) ::close(fd_);
}

void PtyClient::send(const std::string& bytes) {
    // A short write counts as a failure; there is no retry.
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("write to the register failed");
}

std::string PtyClient::read(std::chrono::milliseconds timeout, std::string_view until) {
    return readAll(fd_, timeout, until);
}

std::pair<int, std::string> runProgram(const std::string& program,
                                       const std::vector<std::string>& arguments) {
    int err[2];
    if (::pipe(err) != 0) throw std::runtime_error("pipe");
    const int pid = spawn(program, arguments, -1, err[1]);
    ::close(err[1]);
    // With no terminator, this reads until the child closes stderr (normally when it exits) or
    // until 10 s pass.
    const std::string text = readAll(err[0], std::chrono::seconds(10), {});
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Unlike SimProcess, a child killed by a signal reports -1 here.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

} // namespace zelny::sim::testing
