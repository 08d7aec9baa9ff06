/*
 * TSimpleCOMM opens a port through the supplied maker with 7 data bits, two stop bits and odd
 * parity. The last line the port reported becomes the error text when opening fails.
 * ProgramRegisterModem sends the fixed command list through a ModemLineReader, logging every
 * reply, and stops at the first expected reply that is missing or is not OK.
 */
#include "telephony/RegisterModemSetup.h"

#include "common/Format.h"
#include "telephony/HayesReplies.h"

#include <algorithm>

namespace zelny {

class TSimpleCOMM::Reporter final : public PortReporter {
public:
    // Only the latest line is kept. It becomes the ESimpleComm message when Open fails.
    void showLine(std::string_view line) override { last = line; }
    void showEvent(int) override {}
    std::string last;
};

TSimpleCOMM::TSimpleCOMM(const PortMaker& makePort, const std::string& portName, int baudRate)
    : reporter_(std::make_unique<Reporter>()) {
    // A wider set than kModemSpeeds. Any other value, e.g. 9601, raises code 3 before a port is
    // made.
    static constexpr int speeds[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                     19200, 38400, 56000, 57600, 115200, 128000, 256000};
    if (std::find(std::begin(speeds), std::end(speeds), baudRate) == std::end(speeds))
        throw ESimpleComm("Nieprawidłowa prędkość transmisji", 3);
    port_ = makePort(*reporter_, portName);
    if (!port_->Open(0, baudRate, 7, 2, 'O')) {
        // Codes 1 and 2 are the ones listed on ESimpleComm. The reset releases the port object at
        // once, because the destructor does not run when the constructor throws.
        const int code = port_->openFoundNoDevice() ? 1 : 2;
        port_.reset();
        throw ESimpleComm(reporter_->last, code);
    }
}

TSimpleCOMM::~TSimpleCOMM() {
    if (port_) port_->Close();
}

const std::vector<RegisterModemCommand>& registerModemCommands() {
    static const std::vector<RegisterModemCommand> commands = {
        {"AT&F", "ustawienia fabryczne", true},
        {"ATE0", "bez echa poleceń", true},
        {"ATS0=1", "odbieranie po pierwszym dzwonku", true},
        {"AT&D0", "bez reakcji na sygnał DTR", true},
        {"AT&K0", "bez sterowania przepływem", true},
        {"AT&W", "zapamiętanie ustawień", true},
        // Quiet from now on, so the register never sees a result code; the
        // profile is stored again with it, and no answer is the sign of it.
        {"ATQ1&W", "bez kodów odpowiedzi, zapamiętanie ustawień", false},
    };
    return commands;
}

void ProgramRegisterModem(SerialPort& port, Clock& clock, const std::function<void(const std::string&)>& log,
                          std::uint32_t replyMs) {
    ModemLineReader reader(port, clock);
    for (const RegisterModemCommand& step : registerModemCommands()) {
        // An empty line means no reply came within replyMs.
        const std::string line = reader.command(step.command, replyMs);
        log(formatText("%s (%s): %s", {step.command, step.purpose, line.empty() ? "brak odpowiedzi" : line}));
        // The final step expects no reply, so whatever arrives is only logged.
        if (!step.replyExpected) continue;
        if (line.empty())
            throw EZelnyError(formatText("Modem nie odpowiada na polecenie %s. Sprawdź połączenie modemu z "
                                         "komputerem, jego zasilanie i wybraną prędkość.",
                                         {step.command}));
        if (classifyModemReply(line) != ModemReply::Ok)
            throw EZelnyError(
                formatText("Modem odrzucił polecenie %s (odpowiedź: %s). Modem nie został zaprogramowany.",
                           {step.command, line}));
    }
}

} // namespace zelny
