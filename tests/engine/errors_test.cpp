/*
 * Checks the error table and the error record. ErrorText turns a 16-bit code into a message in the
 * code page chosen by a CodePages letter, and codes missing from the table give the unknown-error
 * text. ErrorRecord keeps the last code passed to SetError and shows each non-zero code on the
 * display as "-= XXXX text =-" unless output is quiet. It also tells whether a closing session may
 * follow, and GetResult turns the record into a code and a message cut to a given length. The
 * CodePages conversions between the PC, register and engine encodings are checked to round-trip.
 */
#include "engine/EngineErrors.h"

#include "common/Cp1250.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zelny;

namespace {

// This local display keeps only the added lines. Statuses and history are dropped.
struct RecordingDisplay : TLSHDisplay {
    std::vector<std::string> lines;
    void Reset() override { lines.clear(); }
    void AddLine(const std::string& text) override { lines.push_back(text); }
    void SetStatus(const std::string&) override {}
    int AddHistory(int) override { return 0; }
};

// Expectations are written as UTF-8 literals, so messages in CP1250 are converted before
// comparing.
std::string utf8(const std::string& cp1250) {
    return fromCp1250(cp1250);
}

} // namespace

TEST(EngineErrors, TextsOfKnownAndUnknownCodes) {
    const CodePages w('W');
    struct Case {
        std::uint16_t code;
        const char* text;
    };
    const Case cases[] = {
        {0x0000, "Brak błędu"},
        {0x0112, "ECR: W kasie znajduje się już kod lub grupa o nazwie, którą chcesz wysłać"},
        {0x1000, "Błąd otwarcia COMa"},
        {0x1319, "Nieprawidlowy numer telefonu (parametr /D)"},
        {0x13A2, "Nieprawidłowy numer kasy (/E)"},
        {0x1404, "Niewystarcząjacy parametr /A"},
        {0x3007, "Modem: linia zajęta - spróbuj później"},
        {0xE001, "Niespodziewany koniec transmisji (nie wszyskie dane zostały odczyane)"},
        {0xFFF1, "Transmisja przerwana przez użytkownika"},
        {0x1152, "Nieznany błąd"},
        {0x1215, "Nieznany błąd"},
        {0x1234, "Nieznany błąd"},
    };
    // A failing case prints its code.
    for (const Case& c : cases)
        EXPECT_EQ(utf8(ErrorText(c.code, w)), c.text) << c.code;
    // The table holds 102 texts.
    EXPECT_EQ(ErrorTextCount(), 102u);
}

TEST(EngineErrors, CodePageOfTheMessage) {
    EXPECT_EQ(ErrorText(0, CodePages('W')), "Brak b\xB3\xEA"
                                            "du");
    // The code page letter is matched without regard to case.
    EXPECT_EQ(ErrorText(0, CodePages('w')), "Brak b\xB3\xEA"
                                            "du");
    EXPECT_EQ(ErrorText(0, CodePages('X')), "Brak b\x88\xA9"
                                            "du"); // code page 852 unchanged
    EXPECT_EQ(ErrorText(0, CodePages('S')), "Brak b\xD3\xD0"
                                            "du"); // the register's set
}

TEST(EngineErrors, RecordAnnouncesAndKeepsTheLastCode) {
    RecordingDisplay display;
    EngineOutput out(&display);
    ErrorRecord errors(out);
    EXPECT_FALSE(errors.GetResult(255).failed);
    errors.SetError(0x1000, false);
    // Both codes are announced, whatever the second argument. After 0x13A2 a closing session is
    // still allowed.
    errors.SetError(0x13A2, true);
    ASSERT_EQ(display.lines.size(), 2u);
    EXPECT_EQ(utf8(display.lines[0]), "-= 1000 Błąd otwarcia COMa =-");
    EXPECT_EQ(utf8(display.lines[1]), "-= 13A2 Nieprawidłowy numer kasy (/E) =-");
    EXPECT_TRUE(errors.ClosingAllowed());

    errors.SetError(0x1000, false);
    // Only the last code is kept: 0x3000 replaces 0x1000, and with it a closing is no longer
    // allowed.
    errors.SetError(0x3000, false);
    EXPECT_EQ(errors.Code(), 0x3000);
    EXPECT_FALSE(errors.ClosingAllowed());

    out.SetQuiet(true);
    // While quiet, nothing is announced, so the two earlier codes leave four lines in all.
    errors.SetError(0xFFF1, false);
    EXPECT_EQ(display.lines.size(), 4u);
    const EngineResult r = errors.GetResult(255);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.code, 65521);
    EXPECT_EQ(utf8(r.message), "Transmisja przerwana przez użytkownika");
    // The argument caps the message's length: 10 keeps "Transmisja", the first ten characters.
    EXPECT_EQ(errors.GetResult(10).message, "Transmisja");

    // Code 0 clears the record without a line, but ClosingAllowed stays false until ClearError.
    errors.SetError(0, false); // clears without a line
    EXPECT_FALSE(errors.HasError());
    EXPECT_FALSE(errors.ClosingAllowed());
    errors.ClearError();
    EXPECT_TRUE(errors.ClosingAllowed());
}

TEST(EngineErrors, CodePageMapsRoundTrip) {
    const CodePages w('W');
    const std::string pc = "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF^ Ab1";
    // The letters are mapped one by one. The " Ab1" tail passes through unchanged.
    const std::string reg = w.PcToRegister(pc);
    EXPECT_EQ(reg, "\xC4\xC5\xC7\xCA\xCC\xC6\xCB\xC9\xC8\xCD\xCE\xD0\xD3\xD5\xCF\xD4\xD2\xD1\xFD Ab1");
    EXPECT_EQ(w.RegisterToPc(reg), pc);
    EXPECT_EQ(w.EngineToPc(w.PcToEngine(pc)), pc);
    EXPECT_EQ(w.RegisterToEngine(reg), w.PcToEngine(pc));
}
