/*
 * Tests for the CP1250 helpers: UTF-8 text converted to single CP1250 bytes and back, refusal of
 * characters the code page cannot hold and of malformed UTF-8, a replacement character for
 * undefined bytes, Polish-aware upper-casing, and counting and cutting UTF-8 text by characters
 * rather than bytes.
 */
#include "common/Cp1250.h"
#include "common/Errors.h"

#include <gtest/gtest.h>

using namespace zelny;

TEST(Cp1250, PolishLettersRoundTripThroughTheCodePage) {
    const std::string text = "Zażółć gęślą jaźń ZAŻÓŁĆ GĘŚLĄ JAŹŃ €";
    const std::string bytes = toCp1250(text);
    // Each character of the sample, the euro sign included, becomes exactly one byte, so the byte
    // count equals the UTF-8 character count.
    EXPECT_EQ(bytes.size(), utf8Length(text));
    EXPECT_EQ(static_cast<unsigned char>(toCp1250("ą")[0]), 0xB9);
    EXPECT_EQ(static_cast<unsigned char>(toCp1250("Ś")[0]), 0x8C);
    EXPECT_EQ(static_cast<unsigned char>(toCp1250("€")[0]), 0x80);
    EXPECT_EQ(fromCp1250(bytes), text);
}

TEST(Cp1250, CharactersOutsideTheCodePageAreRefused) {
    for (const char* bad : {"ё", "中", "😀", "Ω"}) {
        try {
            toCp1250(std::string("ab") + bad);
            FAIL() << bad;
        } catch (const EZelnyError& e) {
            // The error text must name the refused character, so a user can find it in their data.
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
    // Malformed UTF-8 throws the same error type as an unmappable character.
    EXPECT_THROW(toCp1250("\xC5"), EZelnyError);     // truncated sequence
    EXPECT_THROW(toCp1250("a\x80z"), EZelnyError);    // stray continuation byte
}

TEST(Cp1250, UndefinedBytesBecomeReplacementCharacter) {
    EXPECT_EQ(fromCp1250(std::string("a\x81z")), "a\uFFFDz");
}

TEST(Cp1250, UpperCaseCoversPolishLetters) {
    EXPECT_EQ(upperCp1250("zażółć gęślą jaźń ß"), "ZAŻÓŁĆ GĘŚLĄ JAŹŃ ß");
    EXPECT_EQ(upperCp1250("coca-cola 0,5 l"), "COCA-COLA 0,5 L");
    EXPECT_EQ(cp1250Upper(0xB3), 0xA3); // ł -> Ł
    // A byte with no upper-case partner, such as 0xF7 here, is returned unchanged.
    EXPECT_EQ(cp1250Upper(0xF7), 0xF7); // division sign stays
}

TEST(Cp1250, LengthAndLeftCountCharacters) {
    EXPECT_EQ(utf8Length("Łódź"), 4u);
    EXPECT_EQ(utf8Left("Łódź123", 4), "Łódź");
    // Asking for more characters than the text holds returns the whole text.
    EXPECT_EQ(utf8Left("ab", 5), "ab");
}
