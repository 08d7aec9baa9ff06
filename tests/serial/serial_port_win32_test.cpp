// The Windows port where no communications device is needed: its failure
// lines, what it does with a handle that is not its own, and the list of
// ports. Talking to a register through a COM port is the Wine integration
// test's part.
#include "serial/SerialDevices.h"
#include "serial/SerialPortWin32.h"
#include "support/RecordingReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <windows.h>

using namespace zelny;
using namespace zelny::testing;

namespace {

TEST(SerialPortWin32, MissingDeviceFailsWithTheOpenLineAndTheSystemText) {
    RecordingReporter reporter;
    SerialPortWin32 port(reporter, "@!PKABC!@");
    EXPECT_FALSE(port.Open(2, 19200, 7, 2, 'O'));
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(reporter.lines.size(), 1u);
    const std::string prefix = "Blad(2) otwarcia portu \\\\.\\@!PKABC!@. ";
    EXPECT_EQ(reporter.lines[0].substr(0, prefix.size()), prefix);
    EXPECT_GT(reporter.lines[0].size(), prefix.size()) << "the system's text is missing";
    EXPECT_EQ(reporter.lines[0].find('\n'), std::string::npos);
}

TEST(SerialPortWin32, WithoutANameThePortNumberChoosesTheDevice) {
    RecordingReporter reporter;
    SerialPortWin32 port(reporter, "");
    EXPECT_FALSE(port.Open(199, 19200, 7, 2, 'O'));
    ASSERT_EQ(reporter.lines.size(), 1u);
    EXPECT_NE(reporter.lines[0].find(" otwarcia portu \\\\.\\COM199. "), std::string::npos)
        << reporter.lines[0];
}

// A handle that is no comm device stands for the telephony side's handle: the
// port refuses it at its first comm call and leaves it open all the same.
TEST(SerialPortWin32, ModemPathNeverClosesTheGivenHandle) {
    const auto file = std::filesystem::temp_directory_path() / "zelny4-modem-handle.tmp";
    HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_FLAG_OVERLAPPED | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    RecordingReporter reporter;
    {
        SerialPortWin32 port(reporter, "@!PKABC!@", handle);
        EXPECT_FALSE(port.Open(2, 19200, 7, 2, 'O'));
        EXPECT_FALSE(port.isOpen());
    }
    ASSERT_EQ(reporter.lines.size(), 1u);
    EXPECT_EQ(reporter.lines[0].rfind("Blad(", 0), 0u) << reporter.lines[0];
    EXPECT_NE(reporter.lines[0].find(") GetCommState. "), std::string::npos) << reporter.lines[0];
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(handle, &flags)) << "the handle was closed";
    CloseHandle(handle);
}

TEST(SerialDevicesWin32, TheSerialMapsPortsComeInNaturalOrder) {
    HKEY map = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                              REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &map, nullptr),
              ERROR_SUCCESS);
    const auto add = [&](const wchar_t* device, const std::wstring& port) {
        RegSetValueExW(map, device, 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                       static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)));
    };
    add(L"\\Device\\ZelnyTest110", L"COM110");
    add(L"\\Device\\ZelnyTest12", L"COM12");
    const std::vector<SerialDevice> devices = systemSerialDevices();
    RegDeleteValueW(map, L"\\Device\\ZelnyTest110");
    RegDeleteValueW(map, L"\\Device\\ZelnyTest12");
    RegCloseKey(map);

    const auto at = [&](const char* port) {
        return std::find(devices.begin(), devices.end(), SerialDevice{port, {}}) - devices.begin();
    };
    ASSERT_LT(at("COM12"), std::ssize(devices));
    ASSERT_LT(at("COM110"), std::ssize(devices));
    EXPECT_LT(at("COM12"), at("COM110"));
}

} // namespace
