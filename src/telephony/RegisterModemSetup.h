#pragma once
// The modem that will answer calls at the register, programmed from the PC:
// the simple port it is reached through, and the command sequence that makes
// it answer on the first ring, ignore DTR and flow control, keep silent
// towards the register and store that as its profile.
#include "common/Errors.h"
#include "serial/Clock.h"
#include "serial/SerialPort.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelny {

class ESimpleComm : public EZelnyError {
public:
    // 1: no such port; 2: the port cannot be opened; 3: speed or settings refused.
    ESimpleComm(const std::string& message, int code) : EZelnyError(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// A port opened with the register's framing (7 data bits, odd parity, two
// stop bits) at a chosen speed, closed when the object goes.
class TSimpleCOMM {
public:
    using PortMaker = std::function<std::unique_ptr<SerialPort>(PortReporter&, const std::string& portName)>;

    // Raises ESimpleComm; nothing stays open after a failure.
    TSimpleCOMM(const PortMaker& makePort, const std::string& portName, int baudRate);
    ~TSimpleCOMM();
    TSimpleCOMM(const TSimpleCOMM&) = delete;
    TSimpleCOMM& operator=(const TSimpleCOMM&) = delete;

    SerialPort& port() { return *port_; }

private:
    class Reporter;
    std::unique_ptr<Reporter> reporter_;
    std::unique_ptr<SerialPort> port_;
};

struct RegisterModemCommand {
    std::string command;
    std::string purpose;   // what it does, for the log
    bool replyExpected;    // the last one silences the modem, so it gets none
};

// The sequence, in order.
const std::vector<RegisterModemCommand>& registerModemCommands();

// Sends the sequence. Each command and its reply go to log ("AT&F: OK");
// raises EZelnyError when the modem does not answer OK.
void ProgramRegisterModem(SerialPort& port, Clock& clock,
                          const std::function<void(const std::string&)>& log, std::uint32_t replyMs = 2000);

} // namespace zelny
