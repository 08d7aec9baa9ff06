#pragma once
// The serial port on a POSIX terminal device (termios). On a pseudo-terminal,
// which has neither modem lines nor line framing, only raw mode and the speed
// are set, CTS and DSR read as on and DTR/RTS requests have no effect.
#include "serial/SerialPort.h"

#include <chrono>
#include <string>

namespace zelny {

class SerialPortPosix final : public SerialPort {
public:
    // portName: when non-empty it chooses the device instead of the port number.
    // externalFd: an already open descriptor of a connected modem call (the
    // modem path); the port then neither opens nor closes a device, and the
    // name plays no part.
    SerialPortPosix(PortReporter& reporter, std::string portName, int externalFd = -1);
    ~SerialPortPosix() override;

    bool isPseudoTerminal() const { return pty_; }
    int nativeHandle() const override { return fd_; }

protected:
    bool openDevice(int portNumber, int baudRate, int dataBits, int stopBits, char parity) override;
    void closeDevice() override;
    Io readSome(std::uint8_t* buffer, std::size_t max) override;
    Io writeSome(const std::uint8_t* data, std::size_t size) override;
    Io waitTransmitEmpty() override;
    Io purgeInput() override;
    Io setControlLine(int line, bool on) override;
    Io readModemStatus(ModemStatus& status) override;
    bool usesExternalHandle() const override { return externalFd_ >= 0; }

private:
    bool applySettings(int baudRate, int dataBits, int stopBits, char parity);
    void releaseDevice();

    std::string portName_;
    int externalFd_;
    int fd_ = -1;
    bool pty_ = false;
    // Between two looks at a burst being received: three characters' time.
    std::chrono::microseconds burstPause_{1719};
    int perByteMs_ = 1; // write time allowed per byte
};

} // namespace zelny
