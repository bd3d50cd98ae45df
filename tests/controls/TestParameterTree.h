#pragma once

#include "TestProduct.h"

// The library's controls on a parameter list of their own, not the flanger's: a switch, a switch
// made of a plain float, an integer choice, floats with converters (note-domain frequencies) and
// without them (decibels, plain levels), and a meter.
namespace TestParameter
{
    enum Index : int
    {
        lowPassCutoff = 0,  // 20..20000 Hz, note-domain converters, 8000
        lowPassResonance,   // -24..24 dB, no converters, 0
        lowPassOn,          // switch, on
        highPassCutoff,     // 20..20000 Hz, 100
        highPassResonance,  // -24..24 dB, 0
        highPassOn,         // switch, on
        levelA,             // 0..1, 0.25
        levelB,             // 0..1, 0.25
        levelC,             // 0..1, 0.25
        choice,             // integer 0..2, 1
        momentary,          // 0..1, 0
        gain,               // -24..24 dB, 0
        softSwitch,         // 0..1 used as a switch, 0.3
        meter,
        count
    };
}

class TestParameterList : public ParameterList
{
public:
    TestParameterList()
    {
        const auto ranges = buildParameterRangeTable();
        const auto add = [this, &ranges] (const char* id, size_t row, float defaultValue)
        {
            addParameter().setUp (id, ranges[row], defaultValue);
        };

        add ("LowPassCutoff", 20, 8000.0f);
        add ("LowPassResonance", 18, 0.0f);
        add ("LowPassOn", 0, 1.0f);
        add ("HighPassCutoff", 20, 100.0f);
        add ("HighPassResonance", 18, 0.0f);
        add ("HighPassOn", 0, 1.0f);
        add ("LevelA", 2, 0.25f);
        add ("LevelB", 2, 0.25f);
        add ("LevelC", 2, 0.25f);
        add ("Choice", 36, 1.0f);
        add ("Momentary", 2, 0.0f);
        add ("Gain", 18, 0.0f);
        add ("SoftSwitch", 2, 0.3f);
        addParameter().setUpMeter ("Meter");
    }
};

// The library's controls bound to a test product over that list.
class TestTreeFixture : public TestProductFixture<TestParameterList>
{
};
