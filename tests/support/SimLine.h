#pragma once
// zelny4-sim on a pseudo-terminal reached through a link in the test's
// folder, its log kept in a file, and zelny4-cli run as a user runs it.
#include "support/DocFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelny::test {

class SimLine {
public:
    // name: the link's name in dir (several registers in one test), the log
    // is name + ".log".
    SimLine(const std::filesystem::path& dir, std::vector<std::string> args, const std::string& name = "kasa-port")
        : port_((dir / name).string()), log_(dir / (name == "kasa-port" ? "sim.log" : name + ".log")) {
        const std::string program = std::string(std::getenv("ZELNY_BIN")) + "/zelny4-sim";
        args.insert(args.begin(), program);
        for (const char* extra : {"--verbose", "--link"})
            args.emplace_back(extra);
        args.push_back(port_);
        pid_ = fork();
        if (pid_ == 0) {
            const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int null = open("/dev/null", O_WRONLY);
            dup2(log, 2);
            dup2(null, 1);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        for (int i = 0; i < 100 && !std::filesystem::exists(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~SimLine() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    SimLine(const SimLine&) = delete;
    SimLine& operator=(const SimLine&) = delete;

    const std::string& port() const { return port_; }
    std::string log() const { return readBytes(log_); }

private:
    pid_t pid_ = -1;
    std::string port_;
    std::filesystem::path log_;
};

struct CliResult {
    int status;
    std::string out, err;
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs zelny4-cli in dir with the environment settings given (XDG_CONFIG_HOME
// and XDG_DATA_HOME, where the sales history goes, point into dir unless env
// sets them).
inline CliResult runCli(const std::filesystem::path& dir, const std::vector<std::string>& args,
                        const std::string& env = "LC_ALL=C") {
    std::string cmd = "cd " + shellQuote(dir.string()) +
                      " && env XDG_CONFIG_HOME=" + shellQuote((dir / "config").string()) +
                      " XDG_DATA_HOME=" + shellQuote((dir / "data").string()) + " " + env + " " +
                      shellQuote(std::string(std::getenv("ZELNY_BIN")) + "/zelny4-cli");
    for (const auto& a : args)
        cmd += " " + shellQuote(a);
    cmd += " </dev/null >out.txt 2>err.txt"; // nobody at a terminal
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readBytes(dir / "out.txt"), readBytes(dir / "err.txt")};
}

} // namespace zelny::test
