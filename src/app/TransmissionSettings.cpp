/*
 * Maps the stored port name and speed to the transmission dialog's choices and back.
 * PrepareTransmissionSettings corrects the stored values in place and works out which port button
 * is chosen and which buttons are enabled. ValidatePortName and AcceptTransmissionSettings turn
 * the chosen button and typed text back into a stored name. The modem and the virtual register are
 * stored as marker strings, not as port names.
 */
#include "app/TransmissionSettings.h"

#include "common/Cp1250.h"
#include "common/Errors.h"

namespace zelny {

namespace {
std::string modemName(const ModemPort& modem) {
    // Upper-casing in CP1250 makes port comparisons ignore case.
    return modem ? upperCp1250(*modem) : std::string();
}
} // namespace

TransmissionChoice PrepareTransmissionSettings(StoredSettings& stored, const ModemPort& modem,
                                               const std::string& portNameText) {
    TransmissionChoice c;
    c.portNameText = portNameText;
    const bool connected = modem.has_value();
    const std::string m = modemName(modem);

    if (stored.portName.empty()) stored.portName = "COM1";
    const std::string p = upperCp1250(stored.portName);
    // The serial port the modem occupies cannot be used directly.
    if (connected && m == p) stored.portName = kModemPortMarker;

    c.modemEnabled = connected;
    bool portDone = false;
    if (stored.portName == kModemPortMarker) {
        if (connected) {
            c.port = PortButton::Modem;
            portDone = true;
        } else {
            // The modem marker without a connection falls back to COM1 and then goes through the
            // ordinary branch below, which chooses Com1.
            stored.portName = "COM1";
        }
    }
    if (stored.portName == kVirtualPortMarker) {
        c.port = PortButton::Virtual;
        portDone = true;
    }
    if (!portDone) {
        const std::string upper = upperCp1250(stored.portName);
        if (upper == "COM1") {
            c.port = PortButton::Com1;
        } else if (upper == "COM2") {
            c.port = PortButton::Com2;
        } else {
            c.port = PortButton::Other;
            // Only the Other case copies the stored name into the edit box; for COM1 and COM2 the
            // caller's text stays.
            c.portNameText = stored.portName;
        }
        if (connected) {
            if (m == "COM1") c.com1Enabled = false;
            if (m == "COM2") c.com2Enabled = false;
            // An edit text equal to the modem's upper-cased port, such as "COM3", becomes "COM3?".
            if (c.portNameText == m) c.portNameText += "?";
        }
    }

    switch (stored.baud) {
    case 2400:
    case 4800:
    case 9600:
    case 19200:
        c.speed = stored.baud;
        break;
    default:
        // Any other speed, such as 115200, becomes 9600 both in the dialog and in the stored
        // value.
        c.speed = 9600;
        stored.baud = 9600;
    }
    return c;
}

bool isVirtualPortName(const std::string& name) {
    return name == kVirtualPortMarker || upperCp1250(name) == upperCp1250(kVirtualPortName);
}

std::string ValidatePortName(const std::string& text, const ModemPort& modem) {
    if (text.empty()) throw EZelnyError("Nazwa portu nie może być pusta !");
    if (isVirtualPortName(text)) return kVirtualPortMarker;
    // The typed text must equal the modem's upper-cased name exactly to become the marker.
    if (modem && text == modemName(modem)) return kModemPortMarker;
    return text;
}

void AcceptTransmissionSettings(StoredSettings& stored, PortButton port, const std::string& portNameText,
                                int speed, const ModemPort& modem) {
    std::string name;
    switch (port) {
    case PortButton::Com1:
        name = "COM1";
        break;
    case PortButton::Com2:
        name = "COM2";
        break;
    case PortButton::Other:
        name = ValidatePortName(portNameText, modem);
        break;
    case PortButton::Modem:
        name = kModemPortMarker;
        break;
    case PortButton::Virtual:
        name = kVirtualPortMarker;
        break;
    }
    stored.portName = name;
    // Any speed outside the four accepted ones is stored as 9600.
    stored.baud = (speed == 19200 || speed == 4800 || speed == 2400) ? speed : 9600;
}

} // namespace zelny
