// An idle editor repaints only what changed: nothing while the audio stands still, the meters'
// own rectangles while it runs, the changed control after an edit.

#include "EditorFixture.h"
#include "RepaintRecorder.h"

#include <thread>

using FP = FlangerParameter::Index;

class EditorRepaintTest : public EditorFixture
{
protected:
    // Ticks as the timers would over a second: the editor's (83 ms) and every control's.
    void runTimersForASecond (bool withAudio)
    {
        for (int tick = 0; tick < 30; ++tick)
        {
            if (withAudio)
                runAudio (3);

            drainMessages();
            tickTimers (*editor);
            paintNow();
        }
    }

    // The window paints what was asked, as the windowing system would soon after.
    void paintNow()
    {
        drainMessages();
        if (auto* peer = parent.getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    ::testing::AssertionResult onlyWithin (const std::vector<juce::Rectangle<int>>& allowed)
    {
        for (const auto& area : recorder->areas)
        {
            bool inside = false;
            for (const auto& a : allowed)
                inside = inside || a.contains (area);

            if (! inside)
                return ::testing::AssertionFailure() << "repainted " << area.toString();
        }

        return ::testing::AssertionSuccess();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i)
        {
            drainMessages();
            tickTimers (*editor);
            paintNow();
        }

        recorder->areas.clear();
    }

    RepaintRecorder* recorder = nullptr;
};

TEST_F (EditorRepaintTest, IdleEditorRepaintsOnlyWhatChanged)
{
    auto& window = openEditor();
    recorder = &RepaintRecorder::attachTo (window);

    settle();
    runTimersForASecond (false);
    EXPECT_TRUE (recorder->areas.empty()) << recorder->areas.size() << " repaints with the audio stopped, the first "
                                          << recorder->areas.front().toString();

    std::vector<juce::Rectangle<int>> meters;
    for (const int meter : { FP::lfoAMeter, FP::lfoBMeter, FP::envelopeMeter })
        meters.push_back (boundsInEditor (controlOf (meter)));

    runAudio (2);
    settle();
    runTimersForASecond (true);
    EXPECT_FALSE (recorder->areas.empty()) << "the meters follow the audio";
    EXPECT_TRUE (onlyWithin (meters));

    // An edit from another thread repaints the edited knob and the header's preset name.
    settle();
    std::thread ([this] { setPlainValue (FP::delayTime, 5.0f); }).join();
    runTimersForASecond (false);
    EXPECT_FALSE (recorder->areas.empty());
    EXPECT_TRUE (onlyWithin ({ boundsInEditor (controlOf (FP::delayTime)),
                               boundsInEditor (window.design->header->presetNameButton) }));

    recorder->detach();
}
