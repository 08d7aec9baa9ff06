#pragma once
// The established modem connection as the rest of the program sees it: the
// connected call's open port and the port name the modem sits on.
#include <string>

namespace zelny {

struct ModemConnection {
    int handle = -1;      // ModemHandle: none while -1
    std::string portName; // ModemPortName

    bool up() const { return handle >= 0; }
    void clear() {
        handle = -1;
        portName.clear();
    }
};

} // namespace zelny
