// What the edit controller answers a host that asks it to read a text typed for a parameter
// (IEditController::getParamValueByString): kResultTrue and the value for a text the parameter
// reads, kResultFalse for one it does not, so that the host can tell the user.

#include "LinkedPlugin.h"

#include <gtest/gtest.h>

TEST (ParameterText, TheControllerAnswersKResultFalseForATextThatGivesNoValue)
{
    LinkedPlugin plugin;
    ASSERT_TRUE (plugin.isValid());

    const struct
    {
        const char* title;
        const char* text;
        Steinberg::tresult answer;
        double normalised; // when read
    } cases[] = {
        { "LFOTypeA", "tri", Steinberg::kResultTrue, 0.2 },
        { "LFOTypeA", "5", Steinberg::kResultTrue, 1.0 },
        { "LFOTypeA", "sine", Steinberg::kResultFalse, 0 },
        { "LFOTypeA", "6", Steinberg::kResultFalse, 0 },
        { "Polarity", "-1", Steinberg::kResultFalse, 0 },
        { "LFOSyncRateA", "4.5", Steinberg::kResultFalse, 0 },
        { "DryWet", "100 %", Steinberg::kResultTrue, 1.0 },
        { "DryWet", "1kx", Steinberg::kResultFalse, 0 },
        { "InputFilterFrequency", "1,500", Steinberg::kResultFalse, 0 },
        { "Bypass", "On", Steinberg::kResultTrue, 1.0 },
        { "Bypass", "0", Steinberg::kResultTrue, 0.0 },
        { "Bypass", "12abc", Steinberg::kResultFalse, 0 },
        { "Bypass", "", Steinberg::kResultFalse, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.title) + " \"" + c.text + "\"");
        const auto id = plugin.vstId (c.title);
        ASSERT_NE (id, Steinberg::Vst::kNoParamId);

        double normalised = -1.0;
        EXPECT_EQ (plugin.readText (id, c.text, normalised), c.answer);

        if (c.answer == Steinberg::kResultTrue)
            EXPECT_NEAR (normalised, c.normalised, 1.0e-6);
    }
}
