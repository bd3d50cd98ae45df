// The header's preset name and the browser's selection after host state restores and edits.

#include "EditorFixture.h"

#include <thread>

using FP = FlangerParameter::Index;

class EditorPresetTest : public EditorFixture
{
protected:
    // The state a host saved while this preset was loaded and then the wet level turned to 37 %.
    static juce::MemoryBlock savedState (const juce::String& presetName)
    {
        FlangerProcessor source;
        source.prepareToPlay (44100.0, 512);
        if (presetName.isNotEmpty())
            EXPECT_TRUE (source.selectPresetByName (presetName, true)) << presetName;

        auto* dryWet = findHostParameter (source.valueTreeState, "DryWet");
        dryWet->setValueNotifyingHost (dryWet->convertTo0to1 (37.0f));

        juce::MemoryBlock state;
        source.getStateInformation (state);
        return state;
    }

    int positionIn (const std::vector<Preset*>& list, const juce::String& name)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->name == name)
                return static_cast<int> (i);
        return -1;
    }

    int fullListPosition (const juce::String& name)
    {
        std::vector<Preset*> all;
        for (auto& preset : processor.presets)
            all.push_back (preset.get());
        return positionIn (all, name);
    }

    int selectedRow() const { return editor->design->header->presetBrowser->presetsList.getSelectedRow(); }
    juce::String currentName() const { return processor.currentPreset != nullptr ? processor.currentPreset->name : juce::String(); }
};

TEST_F (EditorPresetTest, RestoredPresetIsSelectedInTheListTheBrowserShows)
{
    const struct
    {
        const char* what;
        const char* keptSearch;
        const char* preset;
        bool openBeforeRestore;
        bool restoreOnAnotherThread;
    } cases[] = {
        { "editor opened after the restore", "S", "FALSE ALARM", false, false },
        { "restore while the editor is open", "S", "FALSE ALARM", true, false },
        { "restore from the host's own thread while the editor is open", "I", "GLITCHY", true, true },
        { "restored preset filtered out", "S", "HEAVY", false, false },
        { "restored preset filtered out, editor open", "S", "HEAVY", true, false },
        { "no filter", "", "HEAVY", true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        closeEditor();
        ASSERT_TRUE (processor.selectPresetByName ("4bars", true));
        processor.searchText = c.keptSearch;

        const auto filtered = processor.filteredPresets();
        const int row = positionIn (filtered, c.preset);
        const int full = fullListPosition (c.preset);
        ASSERT_GE (full, 0);

        // The fault this guards against: selecting the full list's position in the filtered list
        // would load another preset over the restored sound.
        if (row >= 0 && c.keptSearch[0] != 0)
        {
            ASSERT_NE (row, full);
            ASSERT_LT (full, static_cast<int> (filtered.size()));
        }

        if (c.openBeforeRestore)
            openEditor();

        const auto state = savedState (c.preset);
        if (c.restoreOnAnotherThread)
            std::thread ([&] { processor.setStateInformation (state.getData(), static_cast<int> (state.getSize())); }).join();
        else
            processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        if (c.openBeforeRestore)
            editor->timerCallback();
        else
            openEditor();

        drainMessages();
        editor->timerCallback();

        EXPECT_EQ (currentName(), c.preset);
        EXPECT_EQ (plainValue (FP::dryWet), 37.0f) << "the restored sound is kept";
        EXPECT_EQ (selectedRow(), row);
        EXPECT_EQ (shownName(), c.preset);
        EXPECT_FALSE (processor.stateRestored.load());
    }
}

TEST_F (EditorPresetTest, RestoredNameThatMatchesNoPresetIsShownAsItIs)
{
    for (const bool openBeforeRestore : { false, true })
    {
        SCOPED_TRACE (openBeforeRestore ? "editor open" : "editor opened afterwards");
        closeEditor();
        ASSERT_TRUE (processor.selectPresetByName ("astral", true));

        if (openBeforeRestore)
            openEditor();

        const auto state = withPresetName (savedState ("4bars"), "Lost In Time");
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        if (! openBeforeRestore)
            openEditor();

        // Several ticks: the restore's own parameter changes never bring the previous preset's
        // name back.
        for (int tick = 0; tick < 3; ++tick)
            editor->timerCallback();

        EXPECT_EQ (shownName(), "Lost In Time");
        EXPECT_EQ (plainValue (FP::dryWet), 37.0f);

        // An edit afterwards marks the restored sound as modified.
        setPlainValue (FP::delayTime, 4.0f);
        editor->timerCallback();
        EXPECT_EQ (shownName(), "*Lost In Time");
    }
}

TEST_F (EditorPresetTest, EditsFromAnyThreadMarkThePresetAtTheNextTickAndALoadClearsTheMark)
{
    auto& window = openEditor();
    auto& header = *window.design->header;
    window.timerCallback();
    ASSERT_EQ (shownName(), "4BARS");

    std::thread ([this] { setPlainValue (FP::lfoDepthA, 12.0f); }).join();

    // The changing thread only raises a flag; the text changes on the message thread.
    EXPECT_TRUE (header.parameterChangedFlag.load());
    EXPECT_EQ (shownName(), "4BARS");
    window.timerCallback();
    EXPECT_EQ (shownName(), "*4BARS");

    // Loading another preset shows it with the old marker, and without it from the next tick on.
    const auto list = processor.filteredPresets();
    const int astral = positionIn (list, "ASTRAL");
    ASSERT_GE (astral, 0);
    window.presetSelected (astral);
    EXPECT_EQ (currentName(), "ASTRAL");
    EXPECT_EQ (shownName(), "*ASTRAL");
    window.timerCallback();
    EXPECT_EQ (shownName(), "ASTRAL");
    EXPECT_EQ (selectedRow(), astral);

    // Choosing the current preset again loads nothing and keeps the marker.
    setPlainValue (FP::lfoDepthA, 13.0f);
    window.timerCallback();
    window.presetSelected (astral);
    window.timerCallback();
    EXPECT_EQ (shownName(), "*ASTRAL");
    EXPECT_EQ (plainValue (FP::lfoDepthA), 13.0f);
}
