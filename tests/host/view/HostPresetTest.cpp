// Presets loaded as a user loads them in a DAW: clicks on the arrows of the editor opened through
// the module's VST3 view. What the plug-in then holds (its saved state) and what it tells the host
// (the edits it reports) are read through the VST3 interface.

#include "FlangerModule.h"
#include "HostedEditor.h"
#include "ScopedHome.h"

#include <cmath>
#include <map>
#include <set>

namespace
{
    using Values = std::map<juce::String, double>;

    // The factory preset files of the source tree, by preset name (the file's name in upper case):
    // each parameter's value as its file's text gives it.
    std::map<juce::String, Values> factoryPresetFiles()
    {
        std::map<juce::String, Values> presets;

        for (const auto& file : juce::File (KOVRIN_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.fgprs"))
        {
            const auto xml = juce::parseXML (file);
            auto* dictionary = xml != nullptr ? xml->getFirstChildElement() : nullptr;
            EXPECT_NE (dictionary, nullptr) << file.getFileName();
            if (dictionary == nullptr)
                continue;

            auto& values = presets[file.getFileNameWithoutExtension().toUpperCase()];
            juce::String key;
            for (const auto* element : dictionary->getChildIterator())
            {
                if (element->hasTagName ("key"))
                    key = element->getAllSubText();
                else if (element->hasTagName ("real") || element->hasTagName ("integer"))
                    values[key] = element->getAllSubText().getDoubleValue();
            }
        }

        return presets;
    }

    // The saved values as the plug-in's parameters hold them: 32-bit floats.
    std::map<juce::String, float> heldValues (HostedPlugin& plugin)
    {
        std::map<juce::String, float> values;
        for (const auto& [id, value] : savedValues (plugin))
            values[id] = static_cast<float> (value);
        return values;
    }

    juce::String currentPresetName (HostedPlugin& plugin)
    {
        const auto xml = processorXml (plugin.getState());
        return xml != nullptr ? xml->getStringAttribute ("PresetName") : juce::String();
    }

    // The arrows beside the preset name in the editor's header, at the view's base size of 900 x
    // 330: the header takes 40/420 of the height, and the arrows 0.6 of its preset bar's height.
    struct PresetArrows
    {
        juce::Point<int> previous, next;
    };

    PresetArrows presetArrows (juce::Rectangle<int> view)
    {
        const int headerHeight = static_cast<int> (static_cast<float> (view.getHeight()) * 40.0f / 420.0f);
        const int innerWidth = view.getWidth() - 4;
        const int side = headerHeight - 8;
        const int barWidth = innerWidth / 4;
        const int barX = (innerWidth - barWidth) / 2 + 2;
        const int arrow = static_cast<int> (static_cast<float> (side) * 0.6f);
        const int centreY = 4 + (side - arrow) / 2 + 4 + arrow / 2;
        return { { barX + arrow / 2, centreY }, { barX + barWidth - arrow + arrow / 2, centreY } };
    }

    class HostPresetTest : public ::testing::Test
    {
    protected:
        void open()
        {
            plugin = loadFlanger();
            ASSERT_NE (plugin, nullptr);
            editor = HostedEditor::open (plugin->getInstance());
            ASSERT_NE (editor, nullptr);
            arrows = presetArrows (editor->getSize());
        }

        // Clicks an arrow and waits until the plug-in holds another preset; its name, or empty
        // when no other preset came.
        juce::String step (juce::Point<int> arrow)
        {
            const auto before = currentPresetName (*plugin);
            EXPECT_TRUE (editor->click (arrow)) << "the display has no test extension";
            const bool loaded = HostedEditor::runMessageLoopUntil ([&] { return currentPresetName (*plugin) != before; }, 10000);
            EXPECT_TRUE (loaded) << "no preset followed " << before;
            return loaded ? currentPresetName (*plugin) : juce::String();
        }

        ScopedHome home; // no user presets but the test's own
        std::unique_ptr<HostedPlugin> plugin;
        std::unique_ptr<HostedEditor> editor;
        PresetArrows arrows;
    };
}

TEST_F (HostPresetTest, EveryFactoryPresetGivesEachParameterTheValueItsFileHolds)
{
    const auto files = factoryPresetFiles();
    ASSERT_EQ (files.size(), 26u);
    open();
    ASSERT_FALSE (HasFatalFailure());

    // The instance starts with "4bars"; the next arrow goes through all 27 presets ("DEFAULT"
    // among them, which has no file) and back to it.
    std::set<juce::String> checked;
    int valuesChecked = 0;
    juce::StringArray offTheGrid;

    auto name = currentPresetName (*plugin);
    for (int click = 0; click <= 27; ++click)
    {
        if (click > 0)
            name = step (arrows.next);
        ASSERT_TRUE (name.isNotEmpty());

        const auto file = files.find (name);
        if (file == files.end())
        {
            EXPECT_EQ (name, "DEFAULT");
            continue;
        }

        checked.insert (name);
        const auto held = savedValues (*plugin);
        ASSERT_EQ (held.size(), 27u);

        for (const auto& [id, value] : file->second)
        {
            SCOPED_TRACE (name + ": " + id + " " + juce::String (value, 17));
            ASSERT_EQ (held.count (id), 1u);
            ++valuesChecked;

            // A value on the 0.01 grid within its float's rounding is held as its file says; one
            // off it (the default preset's 2.971107 ms) as its nearest hundredth.
            const float fromFile = static_cast<float> (value);
            const auto hundredth = static_cast<float> (std::round (value * 100.0) / 100.0);
            const float floatStep = std::nextafter (std::fabs (fromFile), 1.0e30f) - std::fabs (fromFile);
            const float expected = std::fabs (fromFile - hundredth) <= 4.0f * floatStep ? fromFile : hundredth;
            if (expected != fromFile)
                offTheGrid.addIfNotAlreadyThere (name + " " + id);

            EXPECT_NEAR (static_cast<float> (held.at (id)), expected, 4.0f * floatStep);

            // And the host shows it (numbers to two decimals; named values, the polarity's "-"
            // among them, aside).
            const auto text = plugin->getParameterText (id);
            if (text.containsOnly ("-0123456789.") && text.containsAnyOf ("0123456789"))
                EXPECT_NEAR (text.getDoubleValue(), expected, 0.005) << text;
        }
    }

    EXPECT_EQ (checked.size(), files.size());
    EXPECT_EQ (valuesChecked, 27 * 27);
    EXPECT_EQ (offTheGrid, juce::StringArray ({ "4BARS DelayTime", "4BARS DryWet", "4BARS LFODepthA", "4BARS LFOFreeRateA", "4BARS Width" }));
}

TEST_F (HostPresetTest, APresetThatChangesNothingTellsTheHostNothing)
{
    // A user's copy of the default preset "4bars", word for word, among the presets right after it.
    const auto files = juce::File (KOVRIN_FACTORY_PRESETS);
    ASSERT_TRUE (home.userFolder().createDirectory().wasOk());
    ASSERT_TRUE (files.getChildFile ("4bars.fgprs").copyFileTo (home.userFolder().getChildFile ("4bars again.fgprs")));

    open();
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_EQ (currentPresetName (*plugin), "4BARS");
    const auto held = heldValues (*plugin);

    {
        const ReportedEdits reported (*plugin);
        ASSERT_EQ (step (arrows.next), "4BARS AGAIN");
        EXPECT_EQ (reported.parameterNames(), juce::StringArray()) << reported.parameterNames().joinIntoString (", ");
        EXPECT_EQ (heldValues (*plugin), held);
    }

    {
        const ReportedEdits reported (*plugin);
        ASSERT_EQ (step (arrows.previous), "4BARS");
        EXPECT_EQ (reported.parameterNames(), juce::StringArray()) << reported.parameterNames().joinIntoString (", ");
    }

    // Another preset reports exactly the parameters it changes, each once.
    const ReportedEdits reported (*plugin);
    ASSERT_EQ (step (arrows.previous), "WIDTH & CLARITY");
    juce::StringArray changed;
    for (const auto& [id, value] : heldValues (*plugin))
        if (value != held.at (id))
            changed.add (id);

    auto names = reported.parameterNames();
    names.sort (false);
    EXPECT_EQ (names, changed);
    EXPECT_EQ (reported.edits().size(), static_cast<size_t> (changed.size()));
}
