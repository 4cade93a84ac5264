/*
 * Pins down how DateTime and Variant turn values into numbers and text and back. A date is a count
 * of days with the time as its fraction, and a Variant converts what it holds to the type asked
 * for. Input that cannot be read that way throws ConversionError, while an empty Variant gives
 * blank text, 0 or false.
 */
#include <gtest/gtest.h>

#include "platform/values/DateTime.h"
#include "platform/values/Errors.h"
#include "platform/values/Variant.h"

using namespace platform::db;

TEST(DateTime, CountsDaysFromTheEpochWithTheTimeAsFraction) {
    EXPECT_DOUBLE_EQ(DateTime::fromDate(1899, 12, 30).days(), 0);
    EXPECT_DOUBLE_EQ(DateTime::fromDate(2000, 1, 1).days(), 36526);
    const DateTime noon = DateTime::fromParts({2026, 3, 1, 12, 0, 0});
    EXPECT_DOUBLE_EQ(noon.days() - DateTime::fromDate(2026, 3, 1).days(), 0.5);
    // Noon less half a day is midnight, and text() then leaves the time out. Noon plus 1.25 is a
    // day and six hours later, 18:00.
    EXPECT_EQ((noon - 0.5).text(), "01/03/2026");
    EXPECT_EQ((noon + 1.25).text(), "02/03/2026 18:00:00");
    // The day before the epoch, so its count is negative.
    EXPECT_EQ(DateTime::fromDate(1899, 12, 29).shortDate(), "29/12/1899");
}

TEST(DateTime, ParsesTheServerAndTheShortDateForms) {
    const struct {
        const char* text;
        const char* iso;
    } cases[] = {
        {"2026-02-28 23:59:59", "2026-02-28 23:59:59"},
        {"2024-02-29", "2024-02-29 00:00:00"},
        {"2026-03-01 08:30:00.25", "2026-03-01 08:30:00.250"},
        {"01/03/2026", "2026-03-01 00:00:00"},
        {"1/3/2026 8:05", "2026-03-01 08:05:00"},
        {" 31/12/1999 23:59:59 ", "1999-12-31 23:59:59"},
    };
    // isoText() adds milliseconds only when there are some: ".25" comes back as ".250".
    for (const auto& c : cases)
        EXPECT_EQ(DateTime::parse(c.text).isoText(), c.iso) << c.text;

    for (const char* bad :
         {"2026-02-29", "31/04/2026", "2026-13-01", "01/03/26", "hoje", "2026-03-01 25:00:00", ""})
        EXPECT_THROW(DateTime::parse(bad), ConversionError) << bad;
}

TEST(Variant, ConvertsBetweenKindsOrRefuses) {
    EXPECT_EQ(Variant(2.5).toInt(), 2);  // half to even
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    EXPECT_EQ(Variant(-1.5).toInt(), -2);
    EXPECT_EQ(Variant("42").toInt(), 42);
    EXPECT_DOUBLE_EQ(Variant("1,5").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Variant(" -0.25 ").toDouble(), -0.25);
    // As a double the sum is 0.30000000000000004; the text drops that rounding noise.
    EXPECT_EQ(Variant(0.1 + 0.2).toString(), "0.3");
    EXPECT_EQ(Variant(1234.5).toString(), "1234.5");
    EXPECT_EQ(Variant(100.0).toString(), "100");
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(DateTime::fromDate(2026, 3, 1)).toString(), "01/03/2026");
    EXPECT_EQ(Variant("01/03/2026").toDateTime(), DateTime::fromDate(2026, 3, 1));

    EXPECT_EQ(Variant().toString(), "");
    EXPECT_EQ(Variant().toInt(), 0);
    EXPECT_FALSE(Variant().toBool());

    EXPECT_THROW(Variant("12a").toInt(), ConversionError);
    EXPECT_THROW(Variant("abc").toDouble(), ConversionError);
    // Beyond the 2147483647 a 32-bit int can hold, so it is refused, not wrapped.
    EXPECT_THROW(Variant(3e10).toInt(), ConversionError);
    EXPECT_THROW(Variant("talvez").toBool(), ConversionError);
    EXPECT_THROW(Variant(Bytes{"x"}).toDouble(), ConversionError);
}
