// The serial devices offered for a port choice, found in a fake /dev and /sys.
#include "serial/SerialDevices.h"
#include "support/FakeDeviceTree.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace zelny;
using zelny::test::FakeDeviceTree;
namespace fs = std::filesystem;

namespace zelny {
void PrintTo(const SerialDevice& d, std::ostream* os) {
    *os << '{' << d.path << ", \"" << d.description << "\"}";
}
} // namespace zelny

namespace {

fs::path scratch(const std::string& name) {
    return fs::temp_directory_path() / ("zelny-devices-" + std::to_string(getpid()) + "-" + name);
}

// ttyS0, ttyS2 and ttyS10 with a UART, ttyS1 without one and ttyS3 unknown
// to sysfs; a named USB-serial adapter and an ACM device without a name; and
// by-id links, one of them left behind by an unplugged adapter.
void buildMachine(const FakeDeviceTree& t) {
    t.legacyPort("ttyS0", 4);
    t.legacyPort("ttyS1", 0);
    t.legacyPort("ttyS10", 4);
    t.legacyPort("ttyS2", 4);
    t.node("ttyS3");
    t.node("tty1");
    t.node("ttyUSBx");
    t.usbAdapter("ttyUSB0", "1-1", "USB-Serial Controller\n");
    t.usbAdapter("ttyACM0", "1-2", nullptr);
    t.byId("usb-Prolific_USB-Serial_Controller-if00-port0", "../../ttyUSB0");
    t.byId("usb-Board_100000000000000000000000", "../../ttyACM0");
    t.byId("usb-Board_99999999999999999999999", "../../ttyACM0");
    t.byId("usb-Unplugged-if00-port0", "../../ttyUSB7");
}

TEST(SerialDevices, ListsPortsWithAUartAndAdaptersInNaturalOrder) {
    const FakeDeviceTree t(scratch("machine"));
    buildMachine(t);
    const std::string dev = t.dev.string();
    const std::vector<SerialDevice> expected = {
        {dev + "/ttyS0", ""},
        {dev + "/ttyS2", ""},
        {dev + "/ttyS10", ""},
        {dev + "/ttyUSB0", "USB-Serial Controller"},
        {dev + "/ttyACM0", ""}, // no name of its own: the hub's is not taken
        {dev + "/serial/by-id/usb-Board_99999999999999999999999", ""},
        {dev + "/serial/by-id/usb-Board_100000000000000000000000", ""},
        {dev + "/serial/by-id/usb-Prolific_USB-Serial_Controller-if00-port0", ""},
    };
    const std::vector<SerialDevice> devices = listSerialDevices(dev, t.sys.string());
    EXPECT_EQ(devices, expected);
    ASSERT_EQ(devices.size(), expected.size());
    EXPECT_EQ(displayText(devices[3]), dev + "/ttyUSB0 — USB-Serial Controller");
    EXPECT_EQ(displayText(devices[0]), dev + "/ttyS0");
}

TEST(SerialDevices, AMachineWithoutTheTreesListsNothing) {
    const fs::path missing = scratch("missing");
    EXPECT_TRUE(listSerialDevices((missing / "dev").string(), (missing / "sys").string()).empty());
}

// Opening a real port raises its DTR line, which a connected register may
// take for the start of a session.
TEST(SerialDevices, ListingOpensNoDevice) {
    const FakeDeviceTree t(scratch("opens"));
    buildMachine(t);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, t.dev.c_str(), IN_OPEN), 0);
    ASSERT_GE(inotify_add_watch(watch, (t.dev / "serial/by-id").c_str(), IN_OPEN), 0);

    EXPECT_FALSE(listSerialDevices(t.dev.string(), t.sys.string()).empty());

    alignas(inotify_event) char buffer[4096];
    std::vector<std::string> opened;
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (!(e->mask & IN_ISDIR)) opened.emplace_back(e->len ? e->name : "");
            p += sizeof(inotify_event) + e->len;
        }
    close(watch);
    EXPECT_EQ(opened, std::vector<std::string>{});
}

// The product name comes from the device; the list shows it on one line and
// passes nothing a terminal would obey.
TEST(SerialDevices, ProductNamesAreShownOnOneLineWithoutControlCharacters) {
    struct Case {
        const char* product;
        const char* description;
    };
    for (const Case c : {Case{"FT232R USB UART\n", "FT232R USB UART"}, Case{"Two\nLines\n", "Two Lines"},
                         Case{"Zmień\x1b]0;tytuł\x07 port\n", "Zmień ]0;tytuł  port"},
                         Case{"\302\2332JCP2102\n", "2JCP2102"}, Case{" \t \n", ""}}) {
        const FakeDeviceTree t(scratch("product"));
        t.usbAdapter("ttyUSB3", "2-4", c.product);
        const std::vector<SerialDevice> devices = listSerialDevices(t.dev.string(), t.sys.string());
        ASSERT_EQ(devices.size(), 1u) << c.product;
        EXPECT_EQ(devices[0].description, c.description) << c.product;
    }
}

} // namespace
