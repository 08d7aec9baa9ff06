#pragma once
// What the transmission settings dialog shows and accepts, apart from its
// controls: the stored port and speed brought into the dialog's choices, and
// the check of a port name typed by the user.
#include "app/StoredSettings.h"

#include <optional>
#include <string>

namespace zelny {

enum class PortButton { Com1, Com2, Other, Modem, Virtual };

struct TransmissionChoice {
    PortButton port = PortButton::Com1;
    bool com1Enabled = true;
    bool com2Enabled = true;
    bool otherEnabled = true;
    bool modemEnabled = false;
    std::string portNameText; // the other-port edit box
    int speed = 9600;
};

// The modem's port name while the modem connection is established.
using ModemPort = std::optional<std::string>;

// Brings the stored port and speed into the dialog, correcting the stored
// values where they cannot stand (an empty port, the modem marker without a
// connection, an unknown speed). portNameText is the edit box's current text.
TransmissionChoice PrepareTransmissionSettings(StoredSettings& stored, const ModemPort& modem,
                                               const std::string& portNameText);

// The virtual register's marker, or its name "wirtualna" in any case.
bool isVirtualPortName(const std::string& name);

// The port name typed by the user: the modem marker when it names the port
// the connected modem occupies, the virtual register's marker for
// "wirtualna", else the text itself. An empty text raises EZelnyError.
std::string ValidatePortName(const std::string& text, const ModemPort& modem);

// The port and speed stored on OK for the chosen buttons; the other port's
// name goes through ValidatePortName.
void AcceptTransmissionSettings(StoredSettings& stored, PortButton port, const std::string& portNameText,
                                int speed, const ModemPort& modem);

} // namespace zelny
