/*
 * Keeps the platform-independent half of the serial port. Open resets the receive buffer and
 * failure state before the backend's openDevice. ReadByte refills buffer_ through readSome only
 * once every buffered byte has been handed out, and writes loop over writeSome until all bytes are
 * taken. Each failure of a backend primitive becomes one line to the reporter through showFailure,
 * and control bytes below 32 going in or out are reported as history events. Reads, writes and
 * line calls on a closed port never reach the backend; they fail with a closed-port text instead.
 */
#include "serial/SerialPort.h"

#include <algorithm>

namespace zelny {

namespace {
// Failure lines longer than this are cut by showFailure before they reach the reporter.
constexpr std::size_t MaxLineLength = 255;
} // namespace

bool isAcceptedBaudRate(int baudRate) {
    // Only these rates pass; both backends check them in their settings step, so any other rate
    // makes Open fail.
    static constexpr int rates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                    19200, 38400, 56000, 57600, 115200, 128000, 256000};
    return std::find(std::begin(rates), std::end(rates), baudRate) != std::end(rates);
}

void SerialPort::showFailure(std::string line) {
    if (line.size() > MaxLineLength) line.resize(MaxLineLength);
    reporter_.showLine(line);
}

bool SerialPort::Open(int portNumber, int baudRate, int dataBits, int stopBits, char parity) {
    // Reopening closes the previous device first, so a second Open never holds two devices.
    if (open_) Close();
    openError_ = OpenFine;
    // Bytes buffered from an earlier session are dropped, so the first ReadByte after Open goes to
    // the new device.
    count_ = 0;
    position_ = 0;
    if (!openDevice(portNumber, baudRate, dataBits, stopBits, parity)) return false;
    open_ = true;
    return true;
}

void SerialPort::Close() {
    if (!open_) return;
    closeDevice();
    open_ = false;
}

int SerialPort::ReadByte() {
    if (position_ >= count_) {
        position_ = 0;
        // Reached only when every buffered byte has been handed out; position_ goes back to 0
        // before the refill.
        const Io io = open_ ? readSome(buffer_.data(), buffer_.size()) : Io::failed(0, "Port zamkniety");
        if (!io.ok) {
            showFailure("Blad odczytu z portu. " + io.text);
            count_ = 0;
            // count_ 0 makes the next call try the device again instead of handing out stale
            // bytes.
            return ReadFailed;
        }
        // Clamped to the buffer's size, so a backend that reports more than it was given cannot
        // move count_ past buffer_.
        count_ = std::min(io.count, buffer_.size());
        if (count_ == 0) return ReadNothing;
    }
    const std::uint8_t byte = buffer_[position_++];
    // Control bytes become events numbered from EventReceived: byte 3 gives EventReceived + 3.
    if (byte < 32) reporter_.showEvent(EventReceived + byte);
    return byte;
}

bool SerialPort::writeAll(const std::uint8_t* data, std::size_t size) {
    std::size_t offset = 0;
    while (offset < size) {
        const Io io = open_ ? writeSome(data + offset, size - offset) : Io::failed(0, "Port zamkniety");
        if (!io.ok) {
            showFailure("Blad wyslania do portu. " + io.text);
            return false;
        }
        // A short write advances offset and the loop sends the rest; the min keeps offset from
        // passing size.
        offset += std::min(io.count, size - offset);
    }
    return true;
}

void SerialPort::WriteByte(std::uint8_t c) {
    if (c < 32) reporter_.showEvent(EventSent + c);
    writeAll(&c, 1);
}

void SerialPort::WriteBlock(std::string_view block) {
    if (block.empty()) return; // nothing to send, nothing to wait for
    const auto first = static_cast<std::uint8_t>(block.front());
    const auto last = static_cast<std::uint8_t>(block.back());
    // Only the first and last bytes of a block are checked for events, not the control bytes
    // between them.
    if (first < 32) reporter_.showEvent(EventSent + first);
    if (last < 32) reporter_.showEvent(EventSent + last);
    if (!writeAll(reinterpret_cast<const std::uint8_t*>(block.data()), block.size())) return;
    // The input purge runs only after the block has left, so what arrived during transmission is
    // discarded while bytes already in buffer_ stay.
    if (const Io io = waitTransmitEmpty(); !io.ok) {
        showFailure("Blad WinAPI (WaitCommEvent). " + io.text);
        return;
    }
    if (const Io io = purgeInput(); !io.ok) showFailure("Blad WinAPI (PurgeComm). " + io.text);
}

void SerialPort::SetLine(int line, int state) {
    if (line != LineDtr && line != LineRts) return;
    // On the modem path a DTR request is dropped without a failure line or an event.
    if (line == LineDtr && usesExternalHandle()) return; // the driver holds DTR on the modem path
    const Io io = open_ ? setControlLine(line, state != 0) : Io::failed(0, "Port zamkniety");
    if (!io.ok) showFailure("Nie moge ustawic linii sterujacej. " + io.text);
    // The event is reported even when setting the line failed: RTS on gives EventLineChanged + 1 +
    // 32 = EventLineChanged + 33.
    reporter_.showEvent(EventLineChanged + line + 32 * (state != 0 ? 1 : 0));
}

bool SerialPort::GetLine(int line) {
    ModemStatus status;
    const Io io = open_ ? readModemStatus(status) : Io::failed(0, "Port zamkniety");
    if (!io.ok) {
        showFailure("Nie moge odczytac ustawienia linii sterujacej. " + io.text);
        return false;
    }
    switch (line) {
    case LineCts:
        return status.cts;
    case LineDsr:
        return status.dsr;
    case LineRing:
        return status.ring;
    case LineCd:
        return status.cd;
    default:
        // Any line number other than the four input lines reads as off.
        return false;
    }
}

} // namespace zelny
