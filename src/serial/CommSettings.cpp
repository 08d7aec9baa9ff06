/*
 * Turns the engine's port parameters into plain line settings and driver time-outs. Both functions
 * are pure, and every field they leave unset keeps its struct default, so CTS/DSR flow control,
 * XON/XOFF and RTS control stay off.
 */
#include "serial/CommSettings.h"

#include <cctype>

namespace zelny {

CommLineSettings engineLineSettings(int baudRate, int dataBits, int stopBits, char parity, bool modemPath) {
    CommLineSettings s;
    s.BaudRate = static_cast<std::uint32_t>(baudRate);
    s.ByteSize = static_cast<std::uint8_t>(dataBits);
    s.StopBits = stopBits == 1 ? CommLineSettings::OneStopBit : CommLineSettings::TwoStopBits;
    switch (std::toupper(static_cast<unsigned char>(parity))) {
    case 'E':
        s.Parity = CommLineSettings::EvenParity;
        break;
    case 'O':
        s.Parity = CommLineSettings::OddParity;
        break;
    default:
        s.Parity = CommLineSettings::NoParity;
        break;
    }
    // Parity checking is switched on only when a parity was chosen, so 'N' or an unknown letter
    // leaves parity errors unchecked.
    s.fParity = s.Parity != CommLineSettings::NoParity;
    s.fDtrControl = modemPath ? CommLineSettings::DtrControlEnable : CommLineSettings::DtrControlDisable;
    return s;
}

CommTimeoutValues engineTimeouts(int baudRate) {
    // Integer division: 9600 baud gives k = 2, 19200 gives k = 1 and 2400 gives k = 5.
    const auto k = static_cast<std::uint32_t>(9600 / baudRate + 1);
    CommTimeoutValues t;
    t.ReadIntervalTimeout = k;
    t.ReadTotalTimeoutMultiplier = 1;
    t.ReadTotalTimeoutConstant = 100;
    t.WriteTotalTimeoutMultiplier = k;
    t.WriteTotalTimeoutConstant = 3000;
    return t;
}

} // namespace zelny
