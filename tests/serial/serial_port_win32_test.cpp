// The Windows port where no communications device is needed: its failure
// lines and what it does with a handle that is not its own. Talking to a
// register through a COM port is the Wine integration test's part.
#include "serial/SerialPortWin32.h"
#include "support/RecordingReporter.h"

#include <gtest/gtest.h>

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
    EXPECT_NE(reporter.lines[0].find(" otwarcia portu \\\\.\\COM199. "), std::string::npos) << reporter.lines[0];
}

// A handle that is no comm device stands for the telephony side's handle: the
// port refuses it at its first comm call and leaves it open all the same.
TEST(SerialPortWin32, ModemPathNeverClosesTheGivenHandle) {
    const auto file = std::filesystem::temp_directory_path() / "zelny4-modem-handle.tmp";
    HANDLE handle = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_FLAG_OVERLAPPED | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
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

} // namespace
