#pragma once
// A /dev and a /sys in a scratch folder, laid out as the kernel and udev lay
// them out, for listing serial devices without the machine's own.
#include <filesystem>
#include <fstream>
#include <string>

namespace zelny::test {

class FakeDeviceTree {
public:
    // folder is made anew; dev and sys are its "dev" and "sys".
    explicit FakeDeviceTree(std::filesystem::path folder)
        : root(std::move(folder)), dev(root / "dev"), sys(root / "sys") {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(dev);
        std::filesystem::create_directories(sys / "class" / "tty");
    }
    ~FakeDeviceTree() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    FakeDeviceTree(const FakeDeviceTree&) = delete;
    FakeDeviceTree& operator=(const FakeDeviceTree&) = delete;

    const std::filesystem::path root, dev, sys;

    // /dev/<name> only, as a plain file.
    void node(const std::string& name) const { write(dev / name, ""); }

    // /dev/ttySn with its port type in sysfs (0: no UART behind it).
    void legacyPort(const std::string& name, int type) const {
        node(name);
        write(sys / "devices/platform/serial8250/tty" / name / "type", std::to_string(type) + "\n");
        link("../../devices/platform/serial8250/tty/" + name, sys / "class/tty" / name);
    }

    // /dev/<name> of a USB adapter on port usbPort of the root hub, which has
    // a product name of its own. The adapter's product file holds product
    // as given, or is missing when product is null. ttyUSB sits under a port
    // of a USB-serial driver, ttyACM straight under the interface.
    void usbAdapter(const std::string& name, const std::string& usbPort, const char* product) const {
        node(name);
        const std::filesystem::path hub = sys / "devices/pci0000:00/0000:00:14.0/usb1";
        write(hub / "idVendor", "1d6b\n");
        write(hub / "product", "xHCI Host Controller\n");
        const std::filesystem::path device = hub / usbPort;
        write(device / "idVendor", "067b\n");
        if (product) write(device / "product", product);
        const std::filesystem::path interface = device / (usbPort + ":1.0");
        const bool acm = name.rfind("ttyACM", 0) == 0;
        const std::filesystem::path parent = acm ? interface : interface / name;
        std::filesystem::create_directories(parent / "tty" / name);
        link(acm ? "../../../" + usbPort + ":1.0" : "../../../" + name, parent / "tty" / name / "device");
        link(std::filesystem::relative(parent / "tty" / name, sys / "class/tty").string(),
             sys / "class/tty" / name);
    }

    // /dev/serial/by-id/<name> leading to target (relative to by-id).
    void byId(const std::string& name, const std::string& target) const {
        link(target, dev / "serial/by-id" / name);
    }

private:
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static void link(const std::string& target, const std::filesystem::path& at) {
        std::filesystem::create_directories(at.parent_path());
        std::filesystem::create_symlink(target, at);
    }
};

} // namespace zelny::test
