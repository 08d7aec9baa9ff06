#include "serial/SerialDevices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace zelny {

namespace fs = std::filesystem;

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

// Runs of digits compare by their value, whatever their length (a serial
// number under by-id can be longer than any integer); the rest byte by byte.
int naturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            std::string_view da = a.substr(i, ei - i), db = b.substr(j, ej - j);
            da.remove_prefix(std::min(da.find_first_not_of('0'), da.size()));
            db.remove_prefix(std::min(db.find_first_not_of('0'), db.size()));
            if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0) return c;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
            ++i;
            ++j;
        }
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return a.compare(b); // "ttyS01" and "ttyS1": still one fixed order
}

// A short sysfs attribute without its line end; empty when it cannot be read.
std::string readAttribute(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char buffer[1024];
    in.read(buffer, sizeof buffer);
    std::string text(buffer, static_cast<std::size_t>(in.gcount()));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The kernel creates /dev/ttyS0 to ttyS31 whether or not a UART sits behind
// them; only those whose port type is known are real. Asked of sysfs, so no
// port is opened (opening one would raise its DTR line).
bool hasUart(const fs::path& sysRoot, const std::string& name) {
    const std::string type = readAttribute(sysRoot / "class" / "tty" / name / "type");
    return !type.empty() && std::all_of(type.begin(), type.end(), isDigit) &&
           type.find_first_not_of('0') != std::string::npos;
}

// A text from a device, safe to show on one line: control characters (C0,
// DEL and the two-byte C1 ones) become spaces, so a name can neither break
// a list into lines nor drive a terminal. Outer spaces go.
std::string oneLine(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isControl(text[i])) {
            out += ' ';
        } else if (text[i] == '\xc2' && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            out += ' ';
            ++i;
        } else {
            out += text[i];
        }
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// The product name of the USB device the tty belongs to: a few levels above
// the tty's device (ttyUSB: port, interface, device; ttyACM: interface,
// device). The search stops at the first USB device, so a hub's name is
// never taken for an adapter that has none.
std::string usbProduct(const fs::path& sysRoot, const std::string& name) {
    std::error_code ec;
    fs::path dir = fs::canonical(sysRoot / "class" / "tty" / name / "device", ec);
    if (ec) return {};
    for (int level = 0; level < 4; ++level, dir = dir.parent_path())
        if (fs::exists(dir / "idVendor", ec)) return oneLine(readAttribute(dir / "product"));
    return {};
}

// The entries of dir named prefix + number ("ttyUSB12"), in natural order.
std::vector<std::string> numberedNames(const fs::path& dir, std::string_view prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
            std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), isDigit))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return naturalCompare(a, b) < 0; });
    return names;
}

} // namespace

std::vector<SerialDevice> listSerialDevices(const std::string& devRoot, const std::string& sysRoot) {
    const fs::path dev(devRoot), sys(sysRoot);
    std::vector<SerialDevice> devices;
    for (const std::string& name : numberedNames(dev, "ttyS"))
        if (hasUart(sys, name)) devices.push_back({(dev / name).string(), {}});
    for (const char* prefix : {"ttyUSB", "ttyACM"})
        for (const std::string& name : numberedNames(dev, prefix))
            devices.push_back({(dev / name).string(), usbProduct(sys, name)});

    // udev's stable names for the same adapters; they name the product
    // themselves. A link whose device has gone is left out, and so is a name
    // that could not stand on one line of a list.
    std::vector<std::string> byId;
    std::error_code ec;
    for (fs::directory_iterator it(dev / "serial" / "by-id", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code existsEc;
        if (std::none_of(name.begin(), name.end(), isControl) && fs::exists(it->path(), existsEc))
            byId.push_back(name);
    }
    std::sort(byId.begin(), byId.end(),
              [](const std::string& a, const std::string& b) { return naturalCompare(a, b) < 0; });
    for (const std::string& name : byId)
        devices.push_back({(dev / "serial" / "by-id" / name).string(), {}});
    return devices;
}

bool naturalLess(std::string_view a, std::string_view b) {
    return naturalCompare(a, b) < 0;
}

std::string displayText(const SerialDevice& device) {
    return device.description.empty() ? device.path : device.path + " — " + device.description;
}

} // namespace zelny
