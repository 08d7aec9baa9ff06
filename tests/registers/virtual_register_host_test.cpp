/*
 * Tests VirtualRegisterHost on a build that has pseudo-terminals. Ordinary port names pass through
 * unchanged and start nothing. The first virtual name starts the register, creates its device path
 * and writes the state file. Later virtual names in any letter case return that same device.
 * Destroying the host removes the device. A state path that cannot be created makes the start fail
 * with a message.
 */
#include "app/StoredSettings.h"
#include "common/Errors.h"
#include "registers/VirtualRegisterHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zelny {
namespace {

namespace fs = std::filesystem;

TEST(VirtualRegisterHost, StartsOnlyForItsNamesAndEndsWithTheHost) {
    const fs::path dir = fs::temp_directory_path() / ("zelny-host-" + std::to_string(::getpid()));
    const std::string state = (dir / "dane" / "kasa-wirtualna.txt").string();
    std::string port;
    {
        VirtualRegisterHost host(state);
        EXPECT_EQ(host.portFor("/dev/ttyUSB0", ModelConfig{}), "/dev/ttyUSB0");
        EXPECT_FALSE(host.running());
        // The first virtual name starts the register, and host.running() turns true.
        port = host.portFor(kVirtualPortMarker, ModelConfig{});
        EXPECT_TRUE(host.running());
        EXPECT_TRUE(fs::exists(port)) << port;
        EXPECT_TRUE(fs::exists(state)); // the demo shop, written at its first start
        // A different spelling of the virtual name returns the existing device instead of starting
        // another one.
        EXPECT_EQ(host.portFor("Wirtualna", ModelConfig{}), port); // the same register
    }
    // The host was destroyed at the end of the block, and its device path must be gone with it.
    EXPECT_FALSE(fs::exists(port)) << port;
    fs::remove_all(dir);
}

TEST(VirtualRegisterHost, AStateThatCannotBeKeptIsRefusedAtStart) {
    const fs::path file = fs::temp_directory_path() / ("zelny-host-plik-" + std::to_string(::getpid()));
    // A regular file stands where the state directory should be, so the state file under it cannot
    // be created.
    std::ofstream(file) << "nie katalog";
    VirtualRegisterHost host((file / "kasa-wirtualna.txt").string());
    try {
        host.portFor("wirtualna", ModelConfig{});
        ADD_FAILURE() << "started";
    } catch (const EZelnyError& e) {
        // rfind at position 0 tests that the message begins with this prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Nie można uruchomić kasy wirtualnej: ", 0), 0u) << e.what();
    }
    EXPECT_FALSE(host.running());
    fs::remove(file);
}

} // namespace
} // namespace zelny
