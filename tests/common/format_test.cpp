/*
 * Tests formatText, a printf-like formatter over a list of values, and moneyText: widths, left
 * alignment, zero padding, hex, %g, %%, %m, the decimal mark and currency taken from a
 * NumberFormat, and widths counted in characters or in bytes.
 */
#include "common/Format.h"

#include <gtest/gtest.h>

using namespace zelny;

TEST(Format, ConversionsWidthsAndFlags) {
    const NumberFormat comma = NumberFormat::withDecimal(',');
    // Worked cases: "żółw" pads to six characters by default, but with WidthUnit::Bytes its UTF-8
    // bytes already exceed six, so no padding is added; missing arguments print as 0 for %d and
    // nothing for %s; a lone % at the end prints as is.
    struct Case {
        std::string got, want;
    } cases[] = {
        {formatText("%2d,%2s,%2d,%.2x,%9f,%-16s,", {7, "40", 8, 5, 12.5, "ALA"}),
         " 7,40, 8,05,    12.50,ALA             ,"},
        {formatText("%9.2f|%13.2f|%9.3f", {999999.99, -1.5, 2.0}), "999999.99|        -1.50|    2.000"},
        {formatText("%9.2f", {1234.5}, comma), "  1234,50"},
        {formatText("%x %.2x %4d %-4d| %04d", {255, 3, -12, 5, -7}), "FF 03  -12 5   | -007"},
        {formatText("%6.1f%% %s", {42.26, "plik"}), "  42.3% plik"},
        {formatText("%g %g %g %g", {9, -1, 1000000.0, 999999.99}), "9 -1 1000000 999999.99"},
        {formatText("%g", {0.5}, comma), "0,5"},
        {formatText("%-6s|%6s", {"żółw", "żółw"}), "żółw  |  żółw"},
        {formatText("%-6s|", {"żółw"}, NumberFormat::plain(), WidthUnit::Bytes), "żółw|"},
        {formatText("brak %d i %s", {}), "brak 0 i "},
        {formatText("100%", {}), "100%"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, MoneyUsesTheGivenLocaleFormat) {
    // The Polish format groups thousands with no-break spaces, rounds -12.345 to -12,35 and
    // appends the currency after the amount; the hand-built format puts "$" first and groups with
    // commas.
    EXPECT_EQ(moneyText(1234567.5, NumberFormat::polish()), "1\u00A0234\u00A0567,50 zł");
    EXPECT_EQ(moneyText(-12.345, NumberFormat::polish()), "-12,35 zł");
    EXPECT_EQ(moneyText(999.0, NumberFormat::plain()), "999.00");
    NumberFormat usd{'.', ",", "$", true, false};
    EXPECT_EQ(formatText("dzienna: %m", {1000.0}, usd), "dzienna: $1,000.00");
}
