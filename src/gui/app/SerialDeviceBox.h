#pragma once
// An editable port-name box that offers the serial devices present: the list
// shows each device with its description, the edit text takes its path.
#include "serial/SerialDevices.h"

#include <vector>

class QComboBox;
class QWidget;

namespace zelny {

QComboBox* makeSerialDeviceBox(QWidget* parent);
// Replaces the offered devices, keeping the text typed.
void offerSerialDevices(QComboBox* box, const std::vector<SerialDevice>& devices);

} // namespace zelny
