// Runs the real zelny4-sim for integration tests and talks to it through the
// slave end of its pseudo-terminal, as the PC's serial port would.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace zelny::sim::testing {

class SimProcess {
public:
    // Starts build/bin/zelny4-sim with the arguments and reads the slave path
    // from the first line of its output.
    explicit SimProcess(const std::vector<std::string>& arguments);
    ~SimProcess();

    const std::string& slavePath() const { return slavePath_; }
    // Waits for the program to end on its own; its exit status, or -1 when
    // it is still running after the timeout.
    int waitForExit(std::chrono::milliseconds timeout);
    // SIGTERM, then the exit status.
    int terminate();

private:
    int pid_ = -1;
    int status_ = -1;
    std::string slavePath_;
};

// The PC's end: opened exclusively, raw, like the engine's serial port.
class PtyClient {
public:
    explicit PtyClient(const std::string& path);
    ~PtyClient();
    bool isOpen() const { return fd_ >= 0; }

    void send(const std::string& bytes);
    // What arrives within the time-out, ending early once one of the
    // characters of `until` arrives.
    std::string read(std::chrono::milliseconds timeout, std::string_view until = {});

private:
    int fd_ = -1;
};

// Runs program with arguments; its exit status and what it wrote to stderr.
std::pair<int, std::string> runProgram(const std::string& program, const std::vector<std::string>& arguments);

std::string simProgram();

} // namespace zelny::sim::testing
