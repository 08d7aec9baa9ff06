#pragma once
// The serial port object: opening with line settings, buffered byte input,
// byte and block output, the two output control lines and the four input status
// lines. The buffering, the history events and every failure line live here;
// a backend per platform supplies the device primitives below.
#include "serial/PortReporter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zelny {

// Output lines for SetLine.
inline constexpr int LineDtr = 0;
inline constexpr int LineRts = 1;
// Input lines for GetLine.
inline constexpr int LineCts = 0;
inline constexpr int LineDsr = 1;
inline constexpr int LineRing = 2;
inline constexpr int LineCd = 3;

// ReadByte's answers besides a byte.
inline constexpr int ReadNothing = -1;
inline constexpr int ReadFailed = 4;

inline constexpr std::size_t ReceiveBufferSize = 250;

// The rates a port accepts.
bool isAcceptedBaudRate(int baudRate);

class SerialPort {
public:
    explicit SerialPort(PortReporter& reporter) : reporter_(reporter) {}
    virtual ~SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // stopBits 1 means one stop bit, anything else two; parity 'E', 'O' (any
    // case) or none.
    bool Open(int portNumber, int baudRate, int dataBits, int stopBits, char parity);
    void Close();
    bool isOpen() const { return open_; }

    // A byte 0..255, ReadNothing when nothing arrived within the read time-outs,
    // ReadFailed after a read failure.
    int ReadByte();
    void WriteByte(std::uint8_t c);
    // Writes the whole block, waits until it has left, then discards the input
    // the driver has gathered meanwhile (bytes already in the receive buffer stay).
    void WriteBlock(std::string_view block);
    void SetLine(int line, int state);
    bool GetLine(int line);

    // The open device's descriptor, which a connected modem call hands to the
    // engine; -1 when there is none.
    virtual int nativeHandle() const { return -1; }
    // Why the last Open failed: another program holds the device exclusively,
    // or there is no such device.
    bool openRefusedAsBusy() const { return openError_ == OpenBusy; }
    bool openFoundNoDevice() const { return openError_ == OpenNoDevice; }

protected:
    struct Io {
        bool ok = true;
        std::size_t count = 0;
        int error = 0;    // the system's error number on failure
        std::string text; // the system's text for it
        static Io done(std::size_t n = 0) { return {true, n, 0, {}}; }
        static Io failed(int error, std::string text) { return {false, 0, error, std::move(text)}; }
    };
    struct ModemStatus {
        bool cts = false, dsr = false, ring = false, cd = false;
    };

    // Opens the device and applies the line settings; reports its own failure
    // line and leaves the device closed on failure.
    virtual bool openDevice(int portNumber, int baudRate, int dataBits, int stopBits, char parity) = 0;
    virtual void closeDevice() = 0;
    // Reads up to max bytes, bounded by the read time-outs; count 0 = nothing came.
    virtual Io readSome(std::uint8_t* buffer, std::size_t max) = 0;
    virtual Io writeSome(const std::uint8_t* data, std::size_t size) = 0;
    virtual Io waitTransmitEmpty() = 0;
    virtual Io purgeInput() = 0;
    virtual Io setControlLine(int line, bool on) = 0;
    virtual Io readModemStatus(ModemStatus& status) = 0;
    // The modem path: the device handle belongs to the telephony side and DTR
    // is held by the driver.
    virtual bool usesExternalHandle() const { return false; }

    void showFailure(std::string line);
    enum OpenError { OpenFine, OpenBusy, OpenNoDevice };
    void setOpenError(OpenError error) { openError_ = error; }
    PortReporter& reporter() { return reporter_; }

private:
    bool writeAll(const std::uint8_t* data, std::size_t size);

    PortReporter& reporter_;
    bool open_ = false;
    OpenError openError_ = OpenFine;
    std::array<std::uint8_t, ReceiveBufferSize> buffer_{};
    std::size_t count_ = 0;
    std::size_t position_ = 0; // 0-based index of the next byte to hand out
};

} // namespace zelny
