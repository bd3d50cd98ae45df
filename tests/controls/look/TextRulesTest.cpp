/*
 * Tests the text rules: displayNameFromId turns camel-case ids into upper-case names,
 * upperCaseAscii touches only ASCII letters, and SliderLookAndFeel's formatValueText rewrites a
 * host's value text by the parameter's unit, flags and range.
 */
#include "controls/look/SliderLookAndFeel.h"
#include "controls/look/TextRules.h"

#include "engine/dsp/Parameter.h"

#include <gtest/gtest.h>

// A blank goes before each capital after the first, so runs of capitals are spelled out one by
// one. Lower case is only upper-cased, and an empty id stays empty.
TEST (TextRules, DisplayNameFromIdPutsABlankBeforeEveryLaterCapital)
{
    const struct { const char* id; const char* expected; } cases[] = {
        { "InputGain", "INPUT GAIN" },
        { "DryWet", "DRY WET" },
        { "LFOSyncModeA", "L F O SYNC MODE A" },
        { "LFOA", "L F O A" },
        { "G", "G" },
        { "gain", "GAIN" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (displayNameFromId (c.id), c.expected) << c.id;
}

TEST (TextRules, UpperCasingTouchesOnlyAsciiLettersAndKeepsOtherBytes)
{
    EXPECT_EQ (upperCaseAscii ("Dry/Wet"), "DRY/WET");
    // UTF-8 of a-umlaut and the byte 0xff (not valid UTF-8) pass through unchanged.
    EXPECT_EQ (upperCaseAscii ("gr\xc3\xa4n\xff"), "GR\xc3\xa4N\xff");
    // The leading non-ASCII bytes count as no capital, so the only blank falls before "L".
    EXPECT_EQ (displayNameFromId ("\xc3\x84rgerLevel"), "\xc3\x84RGER LEVEL");
}

namespace
{
    struct ValueTextCase
    {
        int unit;
        int flags;
        float minimum;
        float maximum;
        const char* hostText;
        const char* expected;
    };
}

TEST (ValueTexts, FollowTheParameterUnit)
{
    using namespace ParameterUnit;
    // Percent rounds to a whole number, and milliseconds of 1000 or more switch to seconds. A rate
    // without rateInHz is shown as its period: 4 gives 250 ms and 0.5 gives 2.0 s. A plain range
    // within plus or minus 0.99 drops the leading zero. Texts that are not plain numbers pass
    // through as they are, except that "0x1A" reads as 0.
    const ValueTextCase cases[] = {
        { percent, 0, 0, 100, "50.4", "50%" },
        { percent, 0, 0, 100, "99.7", "100%" },
        { milliseconds, 0, 0, 16000, "999.6", "1000ms" },
        { milliseconds, 0, 0, 16000, "1500", "1.5s" },
        { milliseconds, 0, 0.1f, 10, "2.75", "3ms" },
        { rate, 0, 0.0625f, 40, "4", "250ms" },
        { rate, 0, 0.0625f, 40, "0.5", "2.0s" },
        { rate, ParameterFlags::rateInHz, 0.025f, 10, "2.5", "2.50Hz" },
        { frequency, 0, 20, 20000, "440", "440Hz" },
        { frequency, 0, 1, 20000, "9.5", "9.5Hz" },
        { frequency, 0, -20, 20000, "-12", "-12Hz" },
        { degrees, 0, -180, 180, "-180", "-180\xc2\xb0" },
        { decibels, 0, -24, 24, "-6.5", "-6dB" },
        { seconds, 0, 0, 10, "2.26", "2.3s" },
        { plain, 0, -0.99f, 0.99f, "0.5", ".50" },
        { plain, 0, -0.99f, 0.99f, "-0.25", "-.25" },
        { plain, 0, -0.99f, 0.99f, "0", ".00" },
        { plain, 0, -1, 1, "0.5", "0.5" },
        { integer, 0, 0, 17, "2/1", "2/1" },
        { angle, 0, -180, 180, "90", "90" },
        { semitones, 0, -12, 12, "3", "3" },
        { percent, 0, 0, 100, "Off", "Off" },
        { percent, 0, 0, 100, "inf", "inf" },
        { percent, 0, 0, 100, "nan", "nan" },
        { percent, 0, 0, 100, "1e60", "1e60" },
        { percent, 0, 0, 100, "  42.0 %", "42%" },
        { percent, 0, 0, 100, "0x1A", "0%" },
        { rate, 0, 0, 40, "0", "0" },
    };

    for (const auto& c : cases)
    {
        // A fresh parameter and look-and-feel for each case, so nothing carries over from one row
        // to the next.
        Parameter parameter (0);
        parameter.unit = c.unit;
        parameter.flags = c.flags;
        parameter.minimum = c.minimum;
        parameter.maximum = c.maximum;

        SliderLookAndFeel lookAndFeel;
        lookAndFeel.parameter = &parameter;
        EXPECT_EQ (lookAndFeel.formatValueText (c.hostText), c.expected) << "unit " << c.unit << ", text " << c.hostText;
    }
}
