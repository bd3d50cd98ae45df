#pragma once

#include "TestProduct.h"

// A small product made for the view tests: one parameter of each kind a control meets (a switch,
// an integer, floats with and without converters), two meters (one of four floats), and the
// sixteen levels and shapes of a curve sequencer.
namespace ViewParameter
{
    enum Index
    {
        power,      // switch
        steps,      // integer 0 .. 5
        cutoff,     // 20 .. 20000 Hz with the log-frequency converters
        mix,        // 0 .. 100 % without converters
        drive,      // -100 .. 100 %
        bias,       // -1 .. 1
        glowMeter,  // a meter of four floats: two wing values, two frequencies
        pulseMeter, // a meter of the usual two floats
        firstLevel, // Level1 .. Level16: 0 .. 1
        firstShape = firstLevel + 16, // Shape1 .. Shape16: integers 0 .. 4
        count = firstShape + 16
    };
}

class ViewParameterList : public ParameterList
{
public:
    ViewParameterList()
    {
        const auto ranges = buildParameterRangeTable();

        addParameter().setUp ("Power", ranges[1], 1.0f);
        addParameter().setUp ("Steps", ranges[27], 2.0f);
        addParameter().setUp ("Cutoff", ranges[20], 1000.0f);
        addParameter().setUp ("Mix", ranges[5], 50.0f);
        addParameter().setUp ("Drive", ranges[7], 0.0f);
        addParameter().setUp ("Bias", ranges[4], 0.0f);

        auto& glow = addParameter();
        glow.setUpMeter ("GlowMeter");
        glow.meterValueCount = 4;
        addParameter().setUpMeter ("PulseMeter");

        for (int i = 1; i <= 16; ++i)
            addParameter().setUp ("Level" + std::to_string (i), ranges[2], 0.5f);

        ParameterRange shapes;
        shapes.minimum = 0.0f;
        shapes.maximum = 4.0f;
        shapes.unit = ParameterUnit::integer;
        shapes.flags = ParameterFlags::discrete;

        for (int i = 1; i <= 16; ++i)
            addParameter().setUp ("Shape" + std::to_string (i), shapes, 0.0f);
    }
};

// The window, mouse and delegate of ControlFixture, with the views built for the test product.
class ViewFixture : public TestProductFixture<ViewParameterList>
{
protected:
    // The sequencer's linked parameters: levels 2 .. 16, then (withShapes) the 16 shapes.
    std::vector<Parameter*> sequencerLinks (bool withShapes) const
    {
        std::vector<Parameter*> linked;
        for (int i = 1; i < 16; ++i)
            linked.push_back (productParameter (ViewParameter::firstLevel + i));
        if (withShapes)
            for (int i = 0; i < 16; ++i)
                linked.push_back (productParameter (ViewParameter::firstShape + i));
        return linked;
    }
};
