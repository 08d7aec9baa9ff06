// The Windows build has no pseudo-terminals: the virtual register is refused
// with a message, every other port name passes through.
#include "app/TransmissionSettings.h"
#include "common/Errors.h"
#include "registers/VirtualRegisterHost.h"

#include <gtest/gtest.h>

namespace zelny {

TEST(VirtualRegisterAbsent, OnlyTheVirtualRegisterIsRefused) {
    VirtualRegisterHost host("kasa.txt");
    const ModelConfig model{};
    EXPECT_EQ(host.portFor("COM3", model), "COM3");
    EXPECT_EQ(host.portFor("tcp://kasa:4001", model), "tcp://kasa:4001");
    for (const char* name : {kVirtualPortMarker, kVirtualPortName}) {
        try {
            host.portFor(name, model);
            ADD_FAILURE() << name << " was offered";
        } catch (const EZelnyError& e) {
            EXPECT_STREQ(e.what(), "Kasa wirtualna jest niedostępna w tej wersji dla Windows.");
        }
    }
    EXPECT_FALSE(host.running());
}

} // namespace zelny
