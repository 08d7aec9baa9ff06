#pragma once
// The serial port on a Windows communications device ("\\.\COMn" or
// "\\.\name"): the comm API for the line settings, time-outs, control and
// status lines. On the modem path the handle belongs to the telephony side,
// which opened it for overlapped I/O: each read and write is then issued
// overlapped and waited for.
//
// A device whose driver has no modem lines at all (it answers the status
// request with "not supported": a virtual port, such as a pseudo-terminal
// under Wine) reports CTS and DSR as on and takes DTR/RTS requests without
// effect, so the engine can talk to a virtual register through it. Every
// other failure of a control or status request is reported.
#include "serial/SerialPort.h"

#include <string>

namespace zelny {

class SerialPortWin32 final : public SerialPort {
public:
    // portName: when non-empty it chooses the device instead of the port
    // number. externalHandle: the open handle of a connected modem call, or
    // null; the port then neither opens nor closes a device.
    SerialPortWin32(PortReporter& reporter, std::string portName, void* externalHandle = nullptr);
    ~SerialPortWin32() override;

protected:
    bool openDevice(int portNumber, int baudRate, int dataBits, int stopBits, char parity) override;
    void closeDevice() override;
    Io readSome(std::uint8_t* buffer, std::size_t max) override;
    Io writeSome(const std::uint8_t* data, std::size_t size) override;
    Io waitTransmitEmpty() override;
    Io purgeInput() override;
    Io setControlLine(int line, bool on) override;
    Io readModemStatus(ModemStatus& status) override;
    bool usesExternalHandle() const override { return externalHandle_ != nullptr; }

private:
    bool configure(int baudRate, int dataBits, int stopBits, char parity);
    void releaseDevice();
    // The calling thread's last system error as a failed operation.
    static Io lastFailure();

    std::string portName_;
    void* externalHandle_;
    void* handle_ = nullptr; // the device, null when closed
    void* event_ = nullptr;  // completion event of overlapped I/O (modem path)
    bool noModemLines_ = false;
};

} // namespace zelny
