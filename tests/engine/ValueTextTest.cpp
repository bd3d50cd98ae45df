#include "engine/dsp/ParameterUnit.h"
#include "engine/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
    struct NumberCase
    {
        const char* text;
        bool read;
        double value;     // when read
        size_t length;    // characters read, when read
    };

    // Texts as they come from state chunks, preset files and host parameter boxes.
    const NumberCase numberCases[] = {
        { "81.27691650390625", true, 81.27691650390625, 17 },
        { "  -0.5 ms", true, -0.5, 6 },
        { "+3", true, 3.0, 2 },
        { ".5", true, 0.5, 2 },
        { "5.", true, 5.0, 2 },
        { "1e-05", true, 1.0e-5, 5 },
        { "-1E+5x", true, -1.0e5, 5 },
        { "2e", true, 2.0, 1 },         // an "e" without digits is not read
        { "2e+", true, 2.0, 1 },
        { "1e0000000000003", true, 1000.0, 15 }, // leading zeros of the exponent are not significant
        { "1e9999", false, 0, 0 },      // beyond any double
        { "1e39", true, 1.0e39, 4 },    // a finite double; callers decide whether a float holds it
        { "1e99999999999", false, 0, 0 },  // absurd exponents: JUCE's reading overflows an int on them
        { "0e99999999999", false, 0, 0 },
        { "1e-99999999999", false, 0, 0 },
        { "-7e+12345", false, 0, 0 },
        { "1e-400", false, 0, 0 },      // below the smallest double
        { "nan", false, 0, 0 },
        { "-inf", false, 0, 0 },
        { "infinity", false, 0, 0 },
        { "abc", false, 0, 0 },
        { "", false, 0, 0 },
        { "-", false, 0, 0 },
        { ".", false, 0, 0 },
        { "e5", false, 0, 0 },
    };
}

TEST (ValueText, ReadsTheFiniteNumberAtTheStartAndRefusesAbsurdExponents)
{
    for (const auto& c : numberCases)
    {
        SCOPED_TRACE (c.text);
        ValueText::Number number;
        ASSERT_EQ (ValueText::readNumber (c.text, number), c.read);

        if (c.read)
        {
            EXPECT_DOUBLE_EQ (number.value, c.value);
            EXPECT_EQ (number.length, c.length);
        }
    }
}

TEST (ValueText, ReadsVeryLongDigitRuns)
{
    const std::string manyDigits = "0." + std::string (100000, '3');
    ValueText::Number number;
    ASSERT_TRUE (ValueText::readNumber (manyDigits, number));
    EXPECT_NEAR (number.value, 1.0 / 3.0, 1.0e-15);

    EXPECT_FALSE (ValueText::readNumber (std::string (400, '9'), number)) << "beyond any double";
}

TEST (ValueText, ANumberAloneLeavesNothingButBlanks)
{
    double value = 0.0;
    EXPECT_TRUE (ValueText::readNumberAlone (" 4 ", value));
    EXPECT_EQ (value, 4.0);
    EXPECT_TRUE (ValueText::readNumberAlone ("4.000000", value));
    EXPECT_EQ (value, 4.0);

    EXPECT_FALSE (ValueText::readNumberAlone ("3/4", value));
    EXPECT_FALSE (ValueText::readNumberAlone ("4 Hz", value));
    EXPECT_FALSE (ValueText::readNumberAlone ("1e99999999999", value));
}

TEST (ValueText, TypedNumbersTakeADecimalCommaAndStoredOnesThePointAlone)
{
    const struct
    {
        const char* text;
        double typed;      // read as typed text
        double stored;     // read as a stored value
    } cases[] = {
        { "1,5", 1.5, 1.0 },
        { "-0,25 ms", -0.25, -0.0 },
        { ",5", 0.5, std::nan ("") },  // stored: no number
        { "1,5.3", 1.5, 1.0 },         // one separator: what follows the first ends the number
        { "1.5,3", 1.5, 1.5 },
        { "2,5e2", 250.0, 2.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ValueText::Number number;
        ASSERT_TRUE (ValueText::readNumber (c.text, number, ValueText::Separator::pointOrComma));
        EXPECT_EQ (number.value, c.typed);

        if (std::isnan (c.stored))
            EXPECT_FALSE (ValueText::readNumber (c.text, number));
        else
            EXPECT_TRUE (ValueText::readNumber (c.text, number) && number.value == c.stored);
    }

    double value = 0.0;
    EXPECT_TRUE (ValueText::readNumberAlone (" 1,5 ", value, ValueText::Separator::pointOrComma));
    EXPECT_EQ (value, 1.5);
    EXPECT_FALSE (ValueText::readNumberAlone ("1,5", value)) << "stored: a number followed by \",5\"";
    ValueText::Number number;
    EXPECT_FALSE (ValueText::readNumber ("1,e99999999999", number, ValueText::Separator::pointOrComma)) << "an absurd exponent still";
}

TEST (ValueText, ACommaBeforeExactlyThreeDigitsAfterAWholePartIsNoNumber)
{
    // A thousand and a half to some writers, one and a half to others.
    constexpr bool ambiguous = false;
    const struct
    {
        const char* text;
        bool read;
        double value; // when read
    } cases[] = {
        { "1,000", ambiguous, 0 },
        { "1,500", ambiguous, 0 },
        { "-1,500", ambiguous, 0 },
        { "+12,345", ambiguous, 0 },
        { "1,500 Hz", ambiguous, 0 },
        { "1,500e2", ambiguous, 0 },
        { "1,500.5", ambiguous, 0 },
        { "10,250", ambiguous, 0 },
        { "1,5", true, 1.5 },
        { "1,50", true, 1.5 },
        { "1,5000", true, 1.5 },
        { "0,125", true, 0.125 },  // a whole part of zero is never a thousands group
        { "-0,500", true, -0.5 },
        { "00,250", true, 0.25 },
        { ",500", true, 0.5 },
        { "1.500", true, 1.5 },    // a point is always the decimal point
        { "1.000", true, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ValueText::Number number;
        number.value = 42.0;
        EXPECT_EQ (ValueText::readNumber (c.text, number, ValueText::Separator::pointOrComma), c.read);
        EXPECT_EQ (number.value, c.read ? c.value : 42.0);
    }

    // Stored values take the point alone: "1,500" is the number 1 followed by other text, as ever.
    ValueText::Number stored;
    ASSERT_TRUE (ValueText::readNumber ("1,500", stored));
    EXPECT_EQ (stored.value, 1.0);
    EXPECT_EQ (stored.length, 1u);
}

TEST (ValueText, TypedNumbersTakeTheUnitsTheirControlShowsAndNothingElse)
{
    using namespace ParameterUnit;
    constexpr int32_t inHz = ParameterFlags::rateInHz;
    constexpr bool refused = false;

    const struct
    {
        int32_t unit;
        int32_t flags;
        const char* text;
        bool read;
        double value; // when read
    } cases[] = {
        { frequency, 0, "1000", true, 1000.0 },
        { frequency, 0, "1k", true, 1000.0 },
        { frequency, 0, "1.5 kHz", true, 1500.0 },
        { frequency, 0, "1KHZ", true, 1000.0 },
        { frequency, 0, "1000hz", true, 1000.0 },
        { frequency, 0, "1000 Hz", true, 1000.0 },
        { frequency, 0, " 1k\t", true, 1000.0 },
        { frequency, 0, "1,5 kHz", true, 1500.0 },   // a decimal comma, as typed numbers take it
        { frequency, 0, "0,125k", true, 125.0 },
        { frequency, 0, "1,500", refused, 0 },       // a thousands group or a decimal comma: no telling
        { frequency, 0, "1,500 Hz", refused, 0 },
        { frequency, 0, "1e3", true, 1000.0 },       // an exponent is still a number's
        { frequency, 0, "1e3Hz", true, 1000.0 },
        { frequency, 0, "25E-1k", true, 2500.0 },
        { frequency, 0, "-1k", true, -1000.0 },      // the range limits it, not the reader
        { frequency, 0, "1kk", refused, 0 },
        { frequency, 0, "1 k Hz", refused, 0 },      // a unit is one word
        { frequency, 0, "1kx", refused, 0 },
        { frequency, 0, "1k2", refused, 0 },
        { frequency, 0, "12abc", refused, 0 },
        { frequency, 0, "1 2", refused, 0 },
        { frequency, 0, "1e", refused, 0 },          // an "e" without digits is no exponent, nor a unit
        { frequency, 0, "1 e3", refused, 0 },
        { frequency, 0, "1ms", refused, 0 },         // another control's unit
        { frequency, 0, "1%", refused, 0 },
        { frequency, 0, "k", refused, 0 },
        { frequency, 0, "kHz 1", refused, 0 },
        { frequency, 0, "1e308k", refused, 0 },      // a finite number whose thousands are not
        { frequency, 0, "1e99999999999k", refused, 0 },
        { milliseconds, 0, "20ms", true, 20.0 },
        { milliseconds, 0, "20 MS", true, 20.0 },
        { milliseconds, 0, "1.5s", true, 1500.0 },   // as the control shows a second or more
        { milliseconds, 0, "1,5 S", true, 1500.0 },
        { milliseconds, 0, "2,75 ms", true, 2.75 },
        { milliseconds, 0, "2Hz", refused, 0 },
        { milliseconds, 0, "1 sec", refused, 0 },
        { milliseconds, 0, "1msec", refused, 0 },
        { seconds, 0, "1.5s", true, 1.5 },
        { seconds, 0, "20ms", refused, 0 },
        { percent, 0, "50 %", true, 50.0 },
        { percent, 0, "50%", true, 50.0 },
        { percent, 0, "50%%", refused, 0 },
        { percent, 0, "50 pct", refused, 0 },
        { decibels, 0, "-3dB", true, -3.0 },
        { decibels, 0, "+6 DB", true, 6.0 },
        { decibels, 0, "-3d", refused, 0 },
        { degrees, 0, "90\xc2\xb0", true, 90.0 },
        { degrees, 0, "-90 \xc2\xb0", true, -90.0 },
        { degrees, 0, "90deg", refused, 0 },
        { degrees, 0, "90\xc2", refused, 0 },        // half a degree sign
        { angle, 0, "45\xc2\xb0", true, 45.0 },
        { semitones, 0, "7st", true, 7.0 },
        { rate, inHz, "2.5Hz", true, 2.5 },
        { rate, inHz, "1k", refused, 0 },            // thousands are a frequency's alone
        { rate, 0, "250ms", true, 250.0 },           // a rate shown as its period is typed as one
        { rate, 0, "2s", true, 2000.0 },
        { rate, 0, "4Hz", refused, 0 },
        { plain, 0, "0.5", true, 0.5 },
        { plain, 0, "1e-1", true, 0.1 },
        { plain, 0, "0.5%", refused, 0 },            // no suffix shown, none taken
        { integer, 0, "3", true, 3.0 },
        { integer, 0, "3x", refused, 0 },
        { boolean, 0, "1 on", refused, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("unit ") + std::to_string (c.unit) + " \"" + c.text + "\"");
        double value = 42.0;
        EXPECT_EQ (ValueText::readTypedNumber (c.text, ValueText::unitsOf (c.unit, c.flags), value), c.read);
        EXPECT_EQ (value, c.read ? c.value : 42.0) << "a text that gives no value leaves the value alone";
    }
}

namespace
{
    const char* shapeName (int value)
    {
        static const char* const names[] = { "sin", "tri", "saw", "isaw", "sqr", "rand" };
        return value >= 0 && value < 6 ? names[value] : "";
    }

    const char* signName (int value)
    {
        static const char* const names[] = { "+", "-" };
        return value >= 0 && value < 2 ? names[value] : "";
    }
}

TEST (ValueText, NamedValuesReadTheirNamesInAnyCaseOrTheirNumbers)
{
    constexpr int none = -1;
    const struct
    {
        ValueText::ValueName names;
        int maximum;
        const char* text;
        int value; // none: the text gives no value
    } cases[] = {
        { shapeName, 5, "tri", 1 },
        { shapeName, 5, "TRI", 1 },
        { shapeName, 5, "iSaw", 3 },
        { shapeName, 5, " r a n d\t", 5 },   // blanks anywhere are ignored
        { shapeName, 5, "2", 2 },
        { shapeName, 5, "5", 5 },
        { shapeName, 5, " 2.0 ", 2 },         // a whole number, however written
        { shapeName, 5, "2,0", 2 },           // with a decimal comma too
        { shapeName, 5, "-0", 0 },
        { shapeName, 5, "2e0", 2 },
        { shapeName, 5, " 2.6 ", none },      // a fraction names no entry
        { shapeName, 5, "4.5", none },
        { shapeName, 5, "0.25", none },
        { shapeName, 5, "2,4", none },
        { shapeName, 5, "6", none },          // nor does a number beyond the entries
        { shapeName, 5, "9", none },
        { shapeName, 5, "-1", none },
        { shapeName, 5, "-1e300", none },
        { shapeName, 5, "1e300", none },
        { shapeName, 5, "sine", none },
        { shapeName, 5, "tr", none },
        { shapeName, 5, "2 tri", none },
        { shapeName, 5, "4 Hz", none },       // a number must fill the text
        { shapeName, 5, "", none },
        { shapeName, 5, "-", none },
        { shapeName, 5, "abc", none },
        { shapeName, 5, "1e99999999999", none },
        { signName, 1, "-", 1 },              // a name that would be no number
        { signName, 1, " + ", 0 },
        { signName, 1, "1", 1 },
        { signName, 1, "-1", none },          // not "+", the opposite of what was meant
        { signName, 1, "--", none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("\"") + c.text + "\"");
        int value = 42;
        EXPECT_EQ (ValueText::readNamedValue (c.text, c.names, 0, c.maximum, value), c.value != none);
        EXPECT_EQ (value, c.value != none ? c.value : 42) << "a text that gives no value leaves the value alone";
    }
}
