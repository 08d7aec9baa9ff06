/*
 * Exercises how the engine parses command switches, applies defaults and checks, reads numbers,
 * validates a switch set and picks a register model. Each test parses text into a SwitchSet,
 * queries it or runs it through ValidateSwitches and ModelOf, and compares the result with a table
 * of cases. For validation, the error code left in an ErrorRecord is the result, with 0 meaning it
 * passed.
 */
#include "engine/Switches.h"

#include <gtest/gtest.h>

using namespace zelny;

namespace {

// Parses in the constructor, so one expression can build and query a set, as the Any() checks at
// the end of ParsingEdgeCases do.
struct Parsed {
    SwitchSet set;
    explicit Parsed(std::string_view text) { set.ParseSwitches(text); }
};

// Returns the code of the first failing check, or 0 when the text passes. The EXPECT also requires
// ValidateSwitches' boolean to agree with whether an error was recorded, so no case can leave a
// code yet report success.
std::uint16_t validate(std::string_view text) {
    EngineOutput out;
    ErrorRecord errors(out);
    SwitchSet s;
    s.ParseSwitches(text);
    const bool ok = ValidateSwitches(s, errors);
    EXPECT_EQ(ok, !errors.HasError()) << text;
    return errors.Code();
}

} // namespace

TEST(Switches, ParsingEdgeCases) {
    struct Case {
        const char* text;
        char letter;
        bool present;
        const char* value;
    };
    const Case cases[] = {
        {"/F grupy.txt /T01", 'F', true, " grupy.txt"}, // a leading blank stays
        {"/Fgrupy.txt   /T01", 'F', true, "grupy.txt"}, // trailing blanks go
        {"/XD /T01 /XU", 'X', true, "U"},               // the later occurrence wins
        {"/xd", 'X', false, ""},                        // letters are case-sensitive
        {"/xd", 'x', true, "d"},
        {"/Fa;b.txt /XD", 'F', true, "a"}, // comment cut inside a name
        {"/Fa;b.txt /XD", 'X', false, ""},
        {"/XD/", 'X', true, "D"}, // trailing "/" dropped
        {"/XD///", 'X', true, "D"},
        {"/E /XD", 'E', true, ""},
        {"no switch here", 'n', false, ""},
        {"/XDU", 'X', true, "DU"},
        {"/-", '-', true, ""},
        {"/F\"/tmp/a;b c.txt\" /T01", 'F', true, "/tmp/a;b c.txt"}, // quoted POSIX path
        {"/F\"/tmp/a;b c.txt\" /T01", 'T', true, "01"},
        {"/F\" x \"", 'F', true, " x "},             // quoted blanks kept
        {"/F\"/tmp/open;", 'F', true, "/tmp/open;"}, // unclosed quote runs to the end
        {"/A1/A2", 'A', true, "2"},
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        EXPECT_EQ(p.set.HasSwitch(c.letter), c.present) << c.text;
        EXPECT_EQ(p.set.SwitchValue(c.letter), c.value) << c.text;
    }
    // A slash with no letter after it, or text after a semicolon, yields no switch at all.
    EXPECT_FALSE(Parsed("no switch").set.Any());
    EXPECT_FALSE(Parsed("/").set.Any());
    EXPECT_FALSE(Parsed(";/XD").set.Any());
}

// Parsing keeps 255 bytes. "/F" takes two of them, so the value holds 253 of the 300 letters, and
// " /XD" lies past the cut and is never seen.
TEST(Switches, TextIsCutAt255Bytes) {
    const std::string name(300, 'n');
    Parsed p("/F" + name + " /XD");
    EXPECT_EQ(p.set.SwitchValue('F').size(), 253u);
    EXPECT_FALSE(p.set.HasSwitch('X'));
    p.set.SetDefault('L', "W"); // a full buffer still takes its defaults
    EXPECT_EQ(p.set.SwitchValue('L'), "W");
    EXPECT_EQ(p.set.SwitchValue('F').size(), 253u);
}

TEST(Switches, DefaultsAndChecks) {
    Parsed p("/E12 /M");
    p.set.SetDefault('E', "1");
    p.set.SetDefault('B', "19200");
    EXPECT_EQ(p.set.SwitchValue('E'), "12");
    EXPECT_EQ(p.set.SwitchValue('B'), "19200");
    // /E12 has two digits, so a length of 2 passes and 3 fails. /Q was never given and fails even
    // with length 0.
    EXPECT_TRUE(p.set.CheckSwitch('E', 2, kDecimalDigits));
    EXPECT_FALSE(p.set.CheckSwitch('E', 3, kDecimalDigits));
    EXPECT_TRUE(p.set.CheckSwitch('M', 0, kDecimalDigits)); // empty passes without a length
    EXPECT_FALSE(p.set.CheckSwitch('Q', 0, kDecimalDigits));
}

TEST(Switches, NumberReading) {
    // Trailing letters after the digits are accepted ("12ab " gives 12), but a digit after a
    // letter fails, and so does a value too large to hold.
    EXPECT_EQ(ReadDecimal("19200"), 19200u);
    EXPECT_EQ(ReadDecimal("12ab "), 12u);
    EXPECT_EQ(ReadDecimal(""), 0u);
    EXPECT_EQ(ReadDecimal("1a2"), std::nullopt);
    EXPECT_EQ(ReadDecimal("99999999999"), std::nullopt);
    EXPECT_EQ(ReadHex("1F"), 0x1Fu);
    EXPECT_EQ(ReadHex("3F8h"), 0x3F8u);
    EXPECT_EQ(ReadHex("0G"), std::nullopt); // a capital letter may not end a hex number
    EXPECT_EQ(ReadHex("1f"), 1u);           // lower case is trailing junk
}

// Only the first failing check's code is kept, so these rows follow the checking order: /E, /B,
// /I, /P, then the direction and the switches that depend on it.
TEST(Switches, ValidationCodesInOrder) {
    struct Case {
        const char* text;
        std::uint16_t code;
    };
    const Case cases[] = {
        {"/P1 /XD", 0},
        {"/Ex /Bx", 4882},     // /E first
        {"/E /P1 /XD", 0},     // empty /E is register 0
        {"/Bx", 4880},         // then /B
        {"/B", 0x1200},        // empty /B passes, then /P missing
        {"/Ix /P1 /XD", 4887}, // /I before /P
        {"/I5 /P3G8 /XD", 4888},
        {"/I5 /P3F8 /XD", 0},
        {"/P1x /XD", 4864},
        {"/PA /XD", 4864},
        {"/P1", 4609}, // no direction
        {"/P1 /xd", 4609},
        {"/P1 /DT12345", 0}, // dial only
        {"/P1 /H", 0},       // hang up only
        {"/P1 /XDU", 4865},
        {"/P1 /X", 4865},
        {"/P1 /XK", 4865},
        {"/P1 /XU /R1-G", 4884},
        {"/P1 /H /R1-G", 0}, // /R and /N only with /X
        {"/P1 /XU /R1,2-A", 0},
        {"/P1 /XD /N5x", 4885},
        {"/P1 /XD /V236", 4896},
        {"/P1 /XD /V277", 0},
        {"/P1 /XD /E1000000", 5026},
        {"/P1 /XD /E999999", 0},
        {"/P1 /XDU /V1 /Ex", 4882},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validate(c.text), c.code) << c.text;
}

// Without /V the model follows /7. An explicit /V overrides it, as "/P1 /7 /V237" picking ER-A237P
// shows. The closing delay comes with the chosen model.
TEST(Switches, ModelTiming) {
    struct Case {
        const char* text;
        const char* model;
        int closingDelay;
    };
    const Case cases[] = {{"/P1", "ER-A235P", 850},
                          {"/P1 /7", "ER-A275P", 850},
                          {"/P1 /7 /V237", "ER-A237P", 1000},
                          {"/P1 /V277", "ER-A277P", 1000},
                          {"/P1 /V275", "ER-A275P", 850}};
    for (const Case& c : cases) {
        Parsed p(c.text);
        EXPECT_STREQ(ModelOf(p.set).name, c.model);
        EXPECT_EQ(ModelOf(p.set).closingDelayMs, c.closingDelay);
    }
}
