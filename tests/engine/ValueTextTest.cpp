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

TEST (ValueText, AWholeNumberLeavesNothingButBlanks)
{
    double value = 0.0;
    EXPECT_TRUE (ValueText::readWholeNumber (" 4 ", value));
    EXPECT_EQ (value, 4.0);
    EXPECT_TRUE (ValueText::readWholeNumber ("4.000000", value));
    EXPECT_EQ (value, 4.0);

    EXPECT_FALSE (ValueText::readWholeNumber ("3/4", value));
    EXPECT_FALSE (ValueText::readWholeNumber ("4 Hz", value));
    EXPECT_FALSE (ValueText::readWholeNumber ("1e99999999999", value));
}
