#pragma once
// The ten values of the program's configuration as held in memory between
// start and end, with their defaults.
#include <string>

namespace zelny {

// The marker stored as the port when transmissions go through the modem.
inline constexpr const char* kModemPortMarker = "@!PKABC!@";
// The marker stored as the port when transmissions go to the built-in
// virtual register.
inline constexpr const char* kVirtualPortMarker = "@!KASAWIRTUALNA!@";
// The name by which a user gives the virtual register as a port.
inline constexpr const char* kVirtualPortName = "wirtualna";

struct StoredSettings {
    int kasa = 0;
    int eprom235 = 0;
    bool kaucje = true;
    int raportNaPodst = 0;
    std::string portName = "COM1";
    int baud = 9600;
    // Carried over: read at start and written back unchanged; nothing here uses them.
    int wToECR = -1;
    int wFromECR = -1;
    int wToZTX = -1;
    int wFromZTX = -1;
};

} // namespace zelny
