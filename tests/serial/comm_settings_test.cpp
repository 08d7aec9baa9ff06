// What the Windows port hands the comm API: the line settings, the driver
// time-outs and the device path. Plain values, so this runs in every build.
#include "serial/CommSettings.h"
#include "serial/PortNames.h"

#include <gtest/gtest.h>

using namespace zelny;

namespace {

using S = CommLineSettings;

TEST(CommSettings, EngineLineIsSevenBitsOddParityTwoStopBitsWithoutFlowControl) {
    // The arguments are the speed, 7 data bits, 2 stop bits, parity letter 'O', and false for the
    // non-modem path.
    const S s = engineLineSettings(19200, 7, 2, 'O', false);
    EXPECT_EQ(s.BaudRate, 19200u);
    EXPECT_EQ(s.ByteSize, 7);
    EXPECT_EQ(s.Parity, S::OddParity);
    EXPECT_TRUE(s.fParity);
    EXPECT_EQ(s.StopBits, S::TwoStopBits);
    // No hardware or software flow control of any kind is set.
    EXPECT_FALSE(s.fOutxCtsFlow || s.fOutxDsrFlow || s.fDsrSensitivity || s.fOutX || s.fInX);
    EXPECT_FALSE(s.fErrorChar || s.fNull || s.fAbortOnError);
    // ErrorChar is 0xFF even though replacing bad characters is switched off.
    EXPECT_EQ(s.ErrorChar, static_cast<char>(0xFF));
    // Both control lines are left to SetLine.
    EXPECT_EQ(s.fDtrControl, S::DtrControlDisable);
    EXPECT_EQ(s.fRtsControl, S::RtsControlDisable);
}

TEST(CommSettings, ParityAndStopBitsFollowTheParameters) {
    struct Case {
        int stopBits;
        char parity;
        std::uint8_t wantStop, wantParity;
        bool wantCheck;
    };
    // The parity letter is read regardless of case. Only a stop-bit count of 1 gives one stop bit,
    // and 0 or 3 give two. 'N' and an unknown letter both give no parity and no parity check.
    const Case cases[] = {
        {1, 'E', S::OneStopBit, S::EvenParity, true}, {1, 'e', S::OneStopBit, S::EvenParity, true},
        {2, 'o', S::TwoStopBits, S::OddParity, true}, {0, 'N', S::TwoStopBits, S::NoParity, false},
        {3, 'x', S::TwoStopBits, S::NoParity, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.parity) + " " + std::to_string(c.stopBits));
        const S s = engineLineSettings(9600, 8, c.stopBits, c.parity, false);
        EXPECT_EQ(s.StopBits, c.wantStop);
        EXPECT_EQ(s.Parity, c.wantParity);
        EXPECT_EQ(s.fParity, c.wantCheck);
        EXPECT_EQ(s.ByteSize, 8);
    }
}

// On the modem path the driver holds DTR on, and RTS stays disabled.
TEST(CommSettings, TheDriverHoldsDtrOnlyOnTheModemPath) {
    EXPECT_EQ(engineLineSettings(9600, 7, 2, 'O', true).fDtrControl, S::DtrControlEnable);
    EXPECT_EQ(engineLineSettings(9600, 7, 2, 'O', true).fRtsControl, S::RtsControlDisable);
}

// k is both the read interval and the write multiplier per character, and it rises as the speed
// falls: 19200 gives 1, 9600 gives 2, 110 gives 88. Speeds above 19200 stay at 1.
TEST(CommSettings, TimeoutsGrowWithTheCharacterTime) {
    struct Case {
        int baud;
        std::uint32_t k;
    };
    for (const Case c :
         {Case{19200, 1}, Case{9600, 2}, Case{4800, 3}, Case{2400, 5}, Case{110, 88}, Case{256000, 1}}) {
        SCOPED_TRACE(c.baud);
        const CommTimeoutValues t = engineTimeouts(c.baud);
        EXPECT_EQ(t.ReadIntervalTimeout, c.k);
        EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 1u);
        EXPECT_EQ(t.ReadTotalTimeoutConstant, 100u);
        EXPECT_EQ(t.WriteTotalTimeoutMultiplier, c.k);
        EXPECT_EQ(t.WriteTotalTimeoutConstant, 3000u);
    }
}

// An empty name falls back to the number: "" and 2 give \\.\COM2. Any non-empty name is used as it
// is, even one that is not COMn.
TEST(PortNames, WindowsDevicePathsTakeTheNameOverTheNumber) {
    EXPECT_EQ(win32DevicePath("", 2), "\\\\.\\COM2");
    EXPECT_EQ(win32DevicePath("COM7", 2), "\\\\.\\COM7");
    EXPECT_EQ(win32DevicePath("@!PKABC!@", 2), "\\\\.\\@!PKABC!@");
}

} // namespace
