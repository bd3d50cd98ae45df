// Text typed into a host's parameter box, read by the plug-in through the VST3 edit controller
// (getParamValueByString), which answers kResultFalse for a text it does not read, and the
// plug-in's own texts read back.

#include "FlangerModule.h"

#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace
{
    const char* const divisionNames[] = {
        "32/1", "16/1", "8/1", "4/1", "2/1", "1/1", "1/2", "3/8", "1/3",
        "5/16", "1/4", "3/16", "1/6", "1/8", "1/12", "1/16", "1/24", "1/32",
    };

    constexpr int divisionCount = static_cast<int> (std::size (divisionNames));

    float divisionPosition (int index)
    {
        return static_cast<float> (index) / static_cast<float> (divisionCount - 1);
    }

    class HostParameterTextTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            plugin = loadFlanger();
            ASSERT_NE (plugin, nullptr);
        }

        juce::AudioProcessorParameter& parameter (const char* id)
        {
            auto* found = plugin->findParameter (id);
            EXPECT_NE (found, nullptr) << id;
            return *found;
        }

        std::unique_ptr<HostedPlugin> plugin;
    };
}

TEST_F (HostParameterTextTest, DivisionNamesAndTheirNumbersGiveTheirIndex)
{
    for (const char* id : { "LFOSyncRateA", "LFOSyncRateB" })
    {
        auto& rate = parameter (id);

        for (int index = 0; index < divisionCount; ++index)
        {
            SCOPED_TRACE (juce::String (id) + " " + divisionNames[index]);
            EXPECT_EQ (rate.getText (divisionPosition (index), 64), divisionNames[index]);
            EXPECT_EQ (rate.getValueForText (divisionNames[index]), divisionPosition (index));
            EXPECT_EQ (rate.getValueForText (juce::String (" ") + divisionNames[index] + " "), divisionPosition (index));
            EXPECT_EQ (rate.getValueForText (juce::String (index)), divisionPosition (index));
        }

        // Names that start with a number are read as the names, not as that number.
        EXPECT_EQ (rate.getText (rate.getValueForText ("32/1"), 64), "32/1");
        EXPECT_EQ (rate.getText (rate.getValueForText ("8/1"), 64), "8/1");
        EXPECT_EQ (rate.getText (rate.getValueForText ("1/3"), 64), "1/3");
    }
}

TEST_F (HostParameterTextTest, ChoiceNamesInAnyCaseAndTheirNumbersGiveTheirValue)
{
    using Names = std::vector<juce::String>;
    const Names shapes { "sin", "tri", "saw", "isaw", "sqr", "rand" };
    const std::pair<const char*, Names> choices[] = {
        { "InputFilterType", { "lowshelf", "hipass" } },
        { "LFOSyncModeA", { "Beat", "Free" } },
        { "LFOTypeB", shapes },
        { "LFOBDestination", { "Time", "Feedback", "Width" } },
        { "Polarity", { "+", "-" } },
        { "LFOSyncRateB", Names (std::begin (divisionNames), std::end (divisionNames)) },
    };

    for (const auto& [id, names] : choices)
    {
        auto& p = parameter (id);
        const int steps = static_cast<int> (names.size()) - 1;

        for (int value = 0; value <= steps; ++value)
        {
            const auto& name = names[static_cast<size_t> (value)];
            SCOPED_TRACE (juce::String (id) + " " + name);
            const float position = static_cast<float> (value) / static_cast<float> (steps);

            for (const auto& typed : { name, name.toUpperCase(), name.toLowerCase(), " " + name + " ", juce::String (value) })
                EXPECT_EQ (p.getValueForText (typed), position) << "\"" << typed << "\"";
        }
    }
}

TEST_F (HostParameterTextTest, TypedNumbersTakeADecimalComma)
{
    auto& dryWet = parameter ("DryWet");
    EXPECT_EQ (dryWet.getValueForText ("55,5"), dryWet.getValueForText ("55.5"));
    EXPECT_EQ (dryWet.getText (dryWet.getValueForText ("55,5 %"), 64), "55.50");

    auto& rate = parameter ("LFOFreeRateA");
    EXPECT_EQ (rate.getText (rate.getValueForText ("1,5"), 64), "1.50");
    EXPECT_EQ (parameter ("LFOTypeA").getValueForText ("2,0"), 0.4f);

    // A comma before exactly three digits may be a decimal comma or a thousands group; before
    // other digits, or after a whole part of zero, it is a decimal comma, and a point is a point.
    auto& frequency = parameter ("InputFilterFrequency");
    EXPECT_EQ (plugin->readParameterText ("InputFilterFrequency", "1,500"), std::nullopt);
    EXPECT_EQ (plugin->readParameterText ("InputFilterFrequency", "1,000 Hz"), std::nullopt);
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("1,5k"), 64), "1500.00");
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("0,125k"), 64), "125.00");
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("1.500"), 64), "20.00") << "1.5 Hz, limited to the range";
    EXPECT_EQ (frequency.getText (frequency.getValueForText ("1500"), 64), "1500.00");
}

TEST_F (HostParameterTextTest, NumbersTakeTheUnitsTheirControlsShow)
{
    const struct
    {
        const char* id;
        const char* text;
        const char* value; // the plug-in's text of the value read
    } cases[] = {
        { "InputFilterFrequency", "1k", "1000.00" },
        { "InputFilterFrequency", "1.5 kHz", "1500.00" },
        { "InputFilterFrequency", "1KHZ", "1000.00" },
        { "InputFilterFrequency", "1000 Hz", "1000.00" },
        { "InputFilterFrequency", "2,5k", "2500.00" },
        { "InputFilterFrequency", "1e3", "1000.00" },
        { "DelayTime", "0.005s", "5.00" },
        { "EnvelopeRelease", "0.5 s", "500.00" },
        { "EnvelopeAttack", "20ms", "20.00" },
        { "DryWet", "50 %", "50.00" },
        { "InputGain", "-3dB", "-3.00" },
        { "LFOPhaseA", "90\xc2\xb0", "90.00" },
        { "LFOFreeRateA", "2.5hz", "2.50" },
    };

    for (const auto& c : cases)
    {
        const auto typed = juce::String (juce::CharPointer_UTF8 (c.text));
        SCOPED_TRACE (juce::String (c.id) + " \"" + typed + "\"");
        auto& p = parameter (c.id);
        EXPECT_EQ (p.getText (p.getValueForText (typed), 64), c.value);
    }
}

TEST_F (HostParameterTextTest, TextThatNamesNoValueIsRefusedAndKeepsTheValue)
{
    const struct
    {
        const char* id;
        const char* text;
    } cases[] = {
        { "LFOSyncRateA", "3/4" },
        { "LFOSyncRateA", "fast" },
        { "LFOSyncRateA", "" },
        { "LFOSyncRateA", "4 bars" },
        { "LFOSyncRateA", "1e99999999999" },
        { "LFOTypeA", "sine" },
        { "LFOTypeA", "0e99999999999" },
        { "LFOTypeA", "-" },
        { "LFOSyncModeA", "Beats" },
        { "LFOBDestination", "abc" },
        { "Polarity", "+-" },
        { "InputFilterType", "abc" },
        { "InputFilterType", "On" },        // a switch with names of its own takes those alone
        { "DryWet", "loud" },
        { "DryWet", "-" },
        { "DryWet", "1e99999999999" },
        { "DryWet", "0e99999999999" },
        { "DryWet", "-1e-99999999999" },
        { "DryWet", "nan" },
        { "DryWet", "inf" },
        { "DelayTime", "1e400" },
        // A number followed by anything but a unit its control shows is no value, not the number
        // it starts with ("1kx" is not 1 Hz).
        { "InputFilterFrequency", "1kx" },
        { "InputFilterFrequency", "1 k Hz" },
        { "InputFilterFrequency", "1kk" },
        { "InputFilterFrequency", "12abc" },
        { "DelayTime", "1 2" },
        { "DelayTime", "5 Hz" },
        { "DryWet", "50 dB" },
        { "DelayFeedback", "0.5%" },
        { "LFOFreeRateA", "1k" },
        // A choice's number names one of its entries, or none.
        { "LFOSyncRateA", "4.5" },
        { "LFOSyncRateB", "0.25" },
        { "LFOSyncRateA", "18" },
        { "Polarity", "-1" },
        { "Polarity", "0.5" },
        { "LFOTypeA", "6" },
        { "LFOTypeB", "2,6" },
        { "LFOBDestination", "3" },
        { "InputFilterType", "2" },
        // A thousands group or a decimal comma: no telling.
        { "InputFilterFrequency", "1,500" },
        { "DryWet", "1,000" },
        // The host's bypass switch takes its names and 0 or 1, as the other switches do.
        { "Bypass", "12abc" },
        { "Bypass", "1e309" },
        { "Bypass", "1k" },
        { "Bypass", "nan" },
        { "Bypass", "" },
        { "Bypass", "2" },
        { "Bypass", "0.5" },
        { "Bypass", "yes" },
        { "Bypass", "true" },
    };

    // Both ends of every switch and choice: a refused text leaves either where it is.
    for (const float start : { 0.0f, 1.0f })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.id) + " \"" + c.text + "\" from " + juce::String (start));
            auto& p = parameter (c.id);
            p.setValueNotifyingHost (start);
            const float before = p.getValue();

            EXPECT_EQ (plugin->readParameterText (c.id, c.text), std::nullopt);
            EXPECT_FALSE (plugin->setParameterText (c.id, c.text));
            EXPECT_EQ (p.getValue(), before);
        }
    }

    // A finite number beyond a continuous range is limited to it.
    EXPECT_EQ (parameter ("DryWet").getValueForText ("1e5"), 1.0f);
    EXPECT_EQ (parameter ("DryWet").getValueForText ("-3 %"), 0.0f);
    EXPECT_EQ (parameter ("InputFilterFrequency").getValueForText ("30k"), 1.0f);
    EXPECT_EQ (parameter ("LFOTypeA").getValueForText ("5"), 1.0f);
}

TEST_F (HostParameterTextTest, TheBypassSwitchTakesItsNamesInAnyCaseAndZeroOrOne)
{
    const std::pair<const char*, float> cases[] = {
        { "On", 1.0f }, { "on", 1.0f }, { " ON ", 1.0f }, { "1", 1.0f }, { "1.0", 1.0f },
        { "Off", 0.0f }, { "off", 0.0f }, { "OFF", 0.0f }, { "0", 0.0f }, { "-0", 0.0f },
    };

    auto& bypass = parameter ("Bypass");
    EXPECT_EQ (bypass.getText (0.0f, 64), "Off");
    EXPECT_EQ (bypass.getText (1.0f, 64), "On");

    for (const float start : { 0.0f, 1.0f })
    {
        for (const auto& [text, value] : cases)
        {
            SCOPED_TRACE (juce::String ("\"") + text + "\" from " + juce::String (start));
            bypass.setValueNotifyingHost (start);
            EXPECT_EQ (plugin->readParameterText ("Bypass", text), value);
            EXPECT_TRUE (plugin->setParameterText ("Bypass", text));
            EXPECT_EQ (bypass.getValue(), value);
            EXPECT_EQ (plugin->isBypassed(), value == 1.0f);
        }
    }
}

TEST_F (HostParameterTextTest, EveryParametersTextsConvertBackToTheirValues)
{
    // value -> text -> value over each parameter's range: every value comes back exactly.
    // Discrete parameters, named values among them, over every value; continuous ones over 1001
    // positions, each standing for the value on the host's 0.01 grid it lands on (the ends of the
    // range too, where they lie off the grid as 0.025 Hz does).
    const std::map<juce::String, int> discreteValueCounts = {
        { "InputFilterType", 2 }, { "LFOSyncModeA", 2 }, { "LFOSyncRateA", 18 }, { "LFOSyncModeB", 2 },
        { "LFOSyncRateB", 18 }, { "LFOTypeA", 6 }, { "LFOTypeB", 6 }, { "LFOBDestination", 3 }, { "Polarity", 2 },
        { "Bypass", 2 },
    };

    int discrete = 0;

    for (const auto& info : plugin->getParameterInfos())
    {
        auto& p = parameter (info.name.toRawUTF8());
        const auto found = discreteValueCounts.find (info.name);
        const bool isDiscrete = found != discreteValueCounts.end();
        const int steps = isDiscrete ? found->second - 1 : 1000;
        discrete += isDiscrete ? 1 : 0;

        for (int step = 0; step <= steps; ++step)
        {
            const float position = static_cast<float> (step) / static_cast<float> (steps);
            const auto text = p.getText (position, 64);
            const float back = p.getValueForText (text);
            SCOPED_TRACE (info.name + " at " + juce::String (position) + " \"" + text + "\"");

            if (isDiscrete)
            {
                EXPECT_NEAR (back, position, 1.0e-6f);
            }
            else
            {
                // The value the position stands for: its text, and from that text the same
                // position and text again.
                EXPECT_EQ (p.getText (back, 64), text);
                EXPECT_EQ (p.getValueForText (p.getText (back, 64)), back);
            }
        }
    }

    EXPECT_EQ (discrete, static_cast<int> (discreteValueCounts.size()));
}

TEST_F (HostParameterTextTest, TheHostTellsTextsThePlugInReadsFromTextsItCannot)
{
    // The cases that name the value the parameter already has are read as much as any other.
    plugin->setParameterText ("LFOTypeA", "sin");
    plugin->setParameterText ("InputFilterFrequency", "1000");
    plugin->setParameterText ("LFOSyncRateA", "1/4");

    const struct
    {
        const char* id;
        const char* text;
        bool read;
    } cases[] = {
        { "LFOTypeA", "sin", true },
        { "LFOTypeA", "SIN", true },
        { "LFOTypeA", "0", true },
        { "LFOTypeA", "tri", true },
        { "LFOTypeA", "abc", false },
        { "LFOTypeA", "sine", false },
        { "LFOTypeA", "", false },
        { "LFOSyncRateA", "1/4", true },
        { "LFOSyncRateA", "10", true },
        { "LFOSyncRateA", "1/5", false },
        { "InputFilterFrequency", "1000", true },
        { "InputFilterFrequency", "1k", true },
        { "InputFilterFrequency", "1000.00", true },
        { "InputFilterFrequency", "20", true },
        { "InputFilterFrequency", "1kx", false },
        { "InputFilterFrequency", "loud", false },
        { "NoSuchParameter", "1", false },
    };

    const auto before = savedValues (*plugin);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.text + "\"");
        EXPECT_EQ (plugin->readsParameterText (c.id, c.text), c.read);
    }

    EXPECT_EQ (savedValues (*plugin), before) << "asking changes no value of the instance asked about";
}
