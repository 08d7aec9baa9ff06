/*
 * Backs SerialPort with a Windows comm handle. openDevice either opens the COM path exclusively or
 * adopts the telephony side's handle, then configure applies line settings, queue sizes, time-outs
 * and the transmit-empty event mask. Reads, writes and the transmit wait have two paths chosen by
 * event_: plain blocking calls on a handle this port opened, or overlapped calls waited on until
 * they complete when the handle is external. Failures turn GetLastError into an Io through
 * lastFailure. A device that refuses the modem-status query as unsupported is flagged at open, and
 * line requests then succeed without effect.
 */
#include "serial/SerialPortWin32.h"

#include "serial/CommSettings.h"
#include "serial/PortNames.h"
#include "serial/SystemTextWin32.h"

#include <windows.h>

namespace zelny {

namespace {

// The shared settings use the same numbers as the Windows constants, so copySettings assigns them
// without translation; the build fails if they differ.
static_assert(CommLineSettings::NoParity == NOPARITY && CommLineSettings::OddParity == ODDPARITY &&
              CommLineSettings::EvenParity == EVENPARITY);
static_assert(CommLineSettings::OneStopBit == ONESTOPBIT && CommLineSettings::TwoStopBits == TWOSTOPBITS);
static_assert(CommLineSettings::DtrControlDisable == DTR_CONTROL_DISABLE &&
              CommLineSettings::DtrControlEnable == DTR_CONTROL_ENABLE &&
              CommLineSettings::RtsControlDisable == RTS_CONTROL_DISABLE);

// fBinary is forced on whatever the settings hold; DCB fields not copied keep what GetCommState
// returned.
void copySettings(const CommLineSettings& s, DCB& dcb) {
    dcb.BaudRate = s.BaudRate;
    dcb.ByteSize = s.ByteSize;
    dcb.Parity = s.Parity;
    dcb.StopBits = s.StopBits;
    dcb.fBinary = TRUE;
    dcb.fParity = s.fParity;
    dcb.fOutxCtsFlow = s.fOutxCtsFlow;
    dcb.fOutxDsrFlow = s.fOutxDsrFlow;
    dcb.fDtrControl = s.fDtrControl;
    dcb.fDsrSensitivity = s.fDsrSensitivity;
    dcb.fOutX = s.fOutX;
    dcb.fInX = s.fInX;
    dcb.fErrorChar = s.fErrorChar;
    dcb.fNull = s.fNull;
    dcb.fRtsControl = s.fRtsControl;
    dcb.fAbortOnError = s.fAbortOnError;
    dcb.ErrorChar = s.ErrorChar;
}

// What a driver answers for a request its device has no means for.
bool isUnsupported(DWORD error) {
    return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
}

std::string failureText() {
    return systemErrorText(GetLastError());
}

} // namespace

SerialPort::Io SerialPortWin32::lastFailure() {
    // GetLastError is read first, before building the text can change it.
    const DWORD error = GetLastError();
    return Io::failed(static_cast<int>(error), systemErrorText(error));
}

SerialPortWin32::SerialPortWin32(PortReporter& reporter, std::string portName, void* externalHandle)
    : SerialPort(reporter), portName_(std::move(portName)), externalHandle_(externalHandle) {}

SerialPortWin32::~SerialPortWin32() {
    Close();
}

bool SerialPortWin32::openDevice(int portNumber, int baudRate, int dataBits, int stopBits, char parity) {
    // External handles are used through overlapped calls, which need this manual-reset event;
    // event_ being set then marks the modem path for releaseDevice and the I/O primitives.
    if (externalHandle_) {
        event_ = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        if (!event_) {
            showFailure("Blad WinAPI (CreateEvent). " + failureText());
            return false;
        }
        handle_ = externalHandle_;
    } else {
        const std::string path = win32DevicePath(portName_, portNumber);
        // Share mode 0 asks for exclusive access, and without the overlapped flag this handle's
        // calls block.
        HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            showFailure("Blad(" + std::to_string(error) + ") otwarcia portu " + path + ". " +
                        systemErrorText(error));
            return false;
        }
        handle_ = h;
    }
    if (!configure(baudRate, dataBits, stopBits, parity)) {
        releaseDevice();
        return false;
    }
    DWORD bits = 0;
    // A failing status query means no modem lines only when the error says the request is
    // unsupported; any other error leaves the lines in use.
    noModemLines_ = !GetCommModemStatus(handle_, &bits) && isUnsupported(GetLastError());
    return true;
}

bool SerialPortWin32::configure(int baudRate, int dataBits, int stopBits, char parity) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle_, &dcb)) {
        const DWORD error = GetLastError();
        showFailure("Blad(" + std::to_string(error) + ") GetCommState. " + systemErrorText(error));
        return false;
    }
    if (!isAcceptedBaudRate(baudRate)) {
        showFailure("Nieprawidlowa predkosc transmisji (parametr /B)");
        return false;
    }
    // engineLineSettings is told whether this is the modem path; its fields overwrite the ones
    // copySettings lists.
    copySettings(engineLineSettings(baudRate, dataBits, stopBits, parity, externalHandle_ != nullptr), dcb);
    if (!SetCommState(handle_, &dcb)) {
        showFailure("Blad WinAPI (SetCommState). " + failureText());
        return false;
    }
    // Driver queues of 4096 bytes for input and for output.
    if (!SetupComm(handle_, 4096, 4096)) {
        const DWORD error = GetLastError();
        showFailure("Blad(" + std::to_string(error) + ") SetupComm. " + systemErrorText(error));
        return false;
    }
    // engineTimeouts for this rate; these time-outs bound ReadFile, so a read can end with count
    // 0.
    const CommTimeoutValues t = engineTimeouts(baudRate);
    COMMTIMEOUTS timeouts{t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
                          t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant};
    if (!SetCommTimeouts(handle_, &timeouts)) {
        showFailure("Blad WinAPI (SetCommTimeouts). " + failureText());
        return false;
    }
    // EV_TXEMPTY is then the only event WaitCommEvent reports, which waitTransmitEmpty uses to
    // wait for the output to empty.
    if (!SetCommMask(handle_, EV_TXEMPTY)) {
        showFailure("Blad WinAPI (SetCommMask). " + failureText());
        return false;
    }
    return true;
}

void SerialPortWin32::releaseDevice() {
    // With an event the handle is external: only the event is closed, and the handle stays with
    // its owner.
    if (event_)
        CloseHandle(event_);
    else if (handle_)
        CloseHandle(handle_);
    event_ = nullptr;
    handle_ = nullptr;
    // Cleared so that a later open probes the new device's modem lines afresh.
    noModemLines_ = false;
}

void SerialPortWin32::closeDevice() {
    releaseDevice();
}

SerialPort::Io SerialPortWin32::readSome(std::uint8_t* buffer, std::size_t max) {
    DWORD got = 0;
    // Without an event the handle is this port's own, and the read blocks up to the comm
    // time-outs.
    if (!event_) {
        if (!ReadFile(handle_, buffer, static_cast<DWORD>(max), &got, nullptr)) return lastFailure();
        return Io::done(got);
    }
    OVERLAPPED ov{};
    ov.hEvent = event_;
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(max), &got, &ov)) {
        // A pending read is waited on to its end; any other error, or a failed wait, becomes the
        // failure.
        if (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(handle_, &ov, &got, TRUE))
            return lastFailure();
    }
    return Io::done(got);
}

SerialPort::Io SerialPortWin32::writeSome(const std::uint8_t* data, std::size_t size) {
    DWORD written = 0;
    if (!event_) {
        if (!WriteFile(handle_, data, static_cast<DWORD>(size), &written, nullptr)) return lastFailure();
        return Io::done(written);
    }
    OVERLAPPED ov{};
    ov.hEvent = event_;
    if (!WriteFile(handle_, data, static_cast<DWORD>(size), &written, &ov)) {
        // As with reads, a pending write is waited on until done before its count is used.
        if (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(handle_, &ov, &written, TRUE))
            return lastFailure();
    }
    return Io::done(written);
}

SerialPort::Io SerialPortWin32::waitTransmitEmpty() {
    DWORD mask = 0;
    if (!event_) {
        // Blocks until EV_TXEMPTY, the only event in the mask, occurs.
        if (!WaitCommEvent(handle_, &mask, nullptr)) return lastFailure();
        return Io::done();
    }
    OVERLAPPED ov{};
    ov.hEvent = event_;
    if (!WaitCommEvent(handle_, &mask, &ov)) {
        DWORD unused = 0;
        if (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(handle_, &ov, &unused, TRUE))
            return lastFailure();
    }
    return Io::done();
}

SerialPort::Io SerialPortWin32::purgeInput() {
    // PURGE_RXCLEAR clears only the driver's input queue.
    if (!PurgeComm(handle_, PURGE_RXCLEAR)) return lastFailure();
    return Io::done();
}

SerialPort::Io SerialPortWin32::setControlLine(int line, bool on) {
    // A device flagged at open as without modem lines accepts line requests with no effect.
    if (noModemLines_) return Io::done();
    // LineDtr maps to SETDTR or CLRDTR and any other line to RTS; SerialPort::SetLine lets only
    // these two through.
    const DWORD function = line == LineDtr ? (on ? SETDTR : CLRDTR) : (on ? SETRTS : CLRRTS);
    if (!EscapeCommFunction(handle_, function)) return lastFailure();
    return Io::done();
}

SerialPort::Io SerialPortWin32::readModemStatus(ModemStatus& status) {
    if (noModemLines_) {
        // Fixed answer for a device without modem lines: CTS and DSR on, ring and carrier off.
        status = {true, true, false, false};
        return Io::done();
    }
    DWORD bits = 0;
    if (!GetCommModemStatus(handle_, &bits)) return lastFailure();
    // MS_RLSD_ON, the receive line signal detect, is the carrier detect reported as cd.
    status = {(bits & MS_CTS_ON) != 0, (bits & MS_DSR_ON) != 0, (bits & MS_RING_ON) != 0,
              (bits & MS_RLSD_ON) != 0};
    return Io::done();
}

} // namespace zelny
