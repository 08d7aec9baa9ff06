#pragma once
// The port on a serial device server reached over TCP. "tcp://" carries the
// bytes as they are (the server's own line settings apply; CTS and DSR read
// as on). "rfc2217://" speaks Telnet with COM port control: the far port gets
// the speed, data bits, parity, stop bits and DTR/RTS asked for, and CTS/DSR
// come from the server's modem-state notices.
//
// The link's timers keep their meaning: a block has left when the socket's
// send queue is empty and the far line has had the time to carry it at the
// line speed; the purge drops what has been received so far; a connection
// that breaks shows its line once and then reads as a silent line, so the
// link ends on its own time-outs with its own error code.
#include "serial/Clock.h"
#include "serial/NetworkAddress.h"
#include "serial/SerialPort.h"
#include "serial/TcpConnection.h"
#include "serial/TelnetCodec.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zelny {

class NetworkPort final : public SerialPort {
public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kNegotiationTimeoutMs = 3000;

    NetworkPort(PortReporter& reporter, std::string portName, std::unique_ptr<TcpConnection> connection,
                Clock& clock);
    ~NetworkPort() override;

    // Whether the far port has control lines (known once an rfc2217 port is open).
    bool farControlLines() const { return controlLines_; }

protected:
    bool openDevice(int portNumber, int baudRate, int dataBits, int stopBits, char parity) override;
    void closeDevice() override;
    Io readSome(std::uint8_t* buffer, std::size_t max) override;
    Io writeSome(const std::uint8_t* data, std::size_t size) override;
    Io waitTransmitEmpty() override;
    Io purgeInput() override;
    Io setControlLine(int line, bool on) override;
    Io readModemStatus(ModemStatus& status) override;

private:
    bool rfc2217() const { return address_.kind == NetworkKind::Rfc2217; }
    bool negotiate(int baudRate, int dataBits, int stopBits, char parity);
    // Reads what has come within timeoutMs: data is kept for readSome, the
    // server's answers and notices go to the decoder.
    // Returns the bytes read, or -1 when the connection is gone.
    int pump(int timeoutMs);
    bool sendRaw(const std::string& bytes);
    void connectionLost();
    // Microseconds on a 64-bit line, free of the tick's wrap.
    std::uint64_t nowUs();

    std::string portName_;
    std::unique_ptr<TcpConnection> connection_;
    Clock& clock_;
    NetworkAddress address_;
    telnet::Decoder decoder_;
    std::string received_; // data not yet handed out
    bool lost_ = false;
    bool controlLines_ = false;
    int baudRate_ = 19200;
    int perByteMs_ = 1;
    std::uint32_t lastTick_ = 0;
    std::uint64_t timeUs_ = 0;
    std::uint64_t lineFreeUs_ = 0; // when the far line will have carried what was written
};

} // namespace zelny
