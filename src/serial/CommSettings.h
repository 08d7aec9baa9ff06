#pragma once
// The line settings and driver time-outs of a Windows serial port, worked out
// from the port's parameters. Plain values that mirror the fields of the
// system's DCB and COMMTIMEOUTS (same names, same numbering), so the rules are
// tested on every platform and the Win32 backend only copies them over.
#include <cstdint>

namespace zelny {

struct CommLineSettings {
    // Numbering of the system's constants.
    static constexpr std::uint8_t NoParity = 0, OddParity = 1, EvenParity = 2;
    static constexpr std::uint8_t OneStopBit = 0, TwoStopBits = 2;
    static constexpr std::uint8_t DtrControlDisable = 0, DtrControlEnable = 1;
    static constexpr std::uint8_t RtsControlDisable = 0;

    std::uint32_t BaudRate = 0;
    std::uint8_t ByteSize = 8;
    std::uint8_t Parity = NoParity;
    std::uint8_t StopBits = OneStopBit;
    bool fParity = false; // parity checking
    bool fOutxCtsFlow = false;
    bool fOutxDsrFlow = false;
    std::uint8_t fDtrControl = DtrControlDisable;
    bool fDsrSensitivity = false;
    bool fOutX = false;
    bool fInX = false;
    bool fErrorChar = false;
    bool fNull = false;
    std::uint8_t fRtsControl = RtsControlDisable;
    bool fAbortOnError = false;
    char ErrorChar = static_cast<char>(0xFF);
};

struct CommTimeoutValues {
    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;
};

// The engine's port: stopBits 1 is one stop bit, anything else two; parity
// 'E' or 'O' in any case, anything else none. On the modem path the driver
// holds DTR on; otherwise DTR is left to SetLine like RTS.
CommLineSettings engineLineSettings(int baudRate, int dataBits, int stopBits, char parity, bool modemPath);

// With k = 9600 / baud + 1 ms per character: a gap of k ms between bytes
// ends a read, which lasts at most 100 ms plus 1 ms per byte asked for; a
// write may take 3000 ms plus k ms per byte. baudRate is one the port accepts.
CommTimeoutValues engineTimeouts(int baudRate);

} // namespace zelny
