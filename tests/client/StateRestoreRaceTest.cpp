// A host restoring the plug-in's state on a thread of its own while the user works the open
// editor. A restore's own parameter changes are not reported back to the host as edits; the
// user's edits and gestures, made on the message thread meanwhile, all are, and so are the stars
// clicked in the preset browser.

#include "LinkedPlugin.h"
#include "Watchdog.h"

#include "editor/browser/BrowserListBoxItem.h"
#include "editor/Editor.h"
#include "editor/PluginDesign.h"
#include "editor/PluginHeader.h"
#include "editor/browser/PresetBrowser.h"
#include "engine/presets/Preset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Steinberg::Vst::ParamID;

namespace
{
    constexpr int deadlineMs = 10000;

    // Stops the first change of its parameter that comes on another thread than the message
    // thread (a restore's) until released, so a test can act while the restore is under way.
    struct RestorePause : juce::AudioProcessorParameter::Listener
    {
        explicit RestorePause (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~RestorePause() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override
        {
            if (juce::MessageManager::getInstance()->isThisTheMessageThread() || paused.exchange (true))
                return;

            reached.signal();
            released.wait (deadlineMs);
        }

        void parameterGestureChanged (int, bool) override {}

        juce::AudioProcessorParameter& parameter;
        std::atomic<bool> paused { false };
        juce::WaitableEvent reached, released;
    };
}

class RestoreWhileEditing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (plugin.isValid());
        ASSERT_TRUE (plugin.openEditor());

        restored = plugin.parameter ("LFODepthA");
        dragged = plugin.parameter ("Width");
        ASSERT_NE (restored, nullptr);
        ASSERT_NE (dragged, nullptr);
        draggedId = plugin.vstId ("Width");
        ASSERT_NE (draggedId, Steinberg::Vst::kNoParamId);

        // Two states that differ from each other and from the current value in the restored
        // parameter, so every restore changes it.
        for (const float value : { 0.9f, 0.6f })
        {
            restored->setValueNotifyingHost (value);
            states.push_back (plugin.getState());
        }

        restored->setValueNotifyingHost (0.1f);
        plugin.hostEdits().clear();
    }

    // What a knob drag does to its parameter (on the message thread), and what the host should
    // hear of it.
    void drag (float value, std::vector<HostEdit>& expected)
    {
        dragged->beginChangeGesture();
        dragged->setValueNotifyingHost (value);
        dragged->endChangeGesture();

        expected.push_back ({ HostEdit::Kind::begin, draggedId, 0.0 });
        expected.push_back ({ HostEdit::Kind::perform, draggedId, static_cast<double> (value) });
        expected.push_back ({ HostEdit::Kind::end, draggedId, 0.0 });
    }

    // A left click at the middle of a component, through its window as the user makes it.
    void click (juce::Component& target)
    {
        auto* peer = target.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto position = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();

        for (const auto buttons : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            // Far apart in time, so no two clicks make a double click.
            eventTime += 1000;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, eventTime);
        }
    }

    const Watchdog watchdog;
    LinkedPlugin plugin;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
    juce::AudioProcessorParameter* restored = nullptr;
    juce::AudioProcessorParameter* dragged = nullptr;
    ParamID draggedId = 0;
    std::vector<std::vector<char>> states;
};

TEST_F (RestoreWhileEditing, ARestoreTellsTheHostNothingOfItsOwnChanges)
{
    for (const bool onMessageThread : { true, false })
    {
        SCOPED_TRACE (onMessageThread ? "restored on the message thread" : "restored on another thread");
        plugin.hostEdits().clear();

        for (const auto& state : states)
        {
            if (onMessageThread)
                plugin.setState (state);
            else
                std::thread ([&] { plugin.setState (state); }).join();
        }

        EXPECT_NEAR (restored->getValue(), 0.6f, 1.0e-4f);
        EXPECT_EQ (plugin.hostEdits().edits(), std::vector<HostEdit> {});
    }
}

TEST_F (RestoreWhileEditing, AnEditAndItsGestureDuringARestoreOnAnotherThreadReachTheHost)
{
    RestorePause pause (*restored);
    std::thread restorer ([&] { plugin.setState (states.front()); });

    const bool restoreUnderWay = pause.reached.wait (deadlineMs);
    std::vector<HostEdit> expected;
    if (restoreUnderWay)
        drag (0.3f, expected);

    pause.released.signal();
    restorer.join();

    ASSERT_TRUE (restoreUnderWay);
    EXPECT_EQ (plugin.hostEdits().edits(), expected);
}

// The interleaving is left to the two threads; whatever it is, no edit or gesture is lost. Run
// under ThreadSanitizer, this is also where a data race between the two would show.
TEST_F (RestoreWhileEditing, EditsAndGesturesDuringRepeatedRestoresAllReachTheHost)
{
    constexpr int restores = 200;
    std::atomic<bool> restoring { true };

    std::thread restorer ([&]
    {
        for (int i = 0; i < restores; ++i)
            plugin.setState (states[static_cast<size_t> (i) % states.size()]);

        restoring = false;
    });

    std::vector<HostEdit> expected;
    for (int drags = 0; restoring || drags < 100; ++drags)
        drag (drags % 2 == 0 ? 0.3f : 0.7f, expected);

    restorer.join();
    EXPECT_EQ (plugin.hostEdits().edits(), expected);
}

// The restores read the presets' groups, which a star changes, on the host's thread; whatever the
// interleaving, every click switches its star. Run under ThreadSanitizer, a mark changed without
// the lock the restores take shows as a data race.
TEST_F (RestoreWhileEditing, StarsClickedDuringRepeatedRestoresEachSwitchTheirPresetsMark)
{
    auto* editor = dynamic_cast<Editor*> (plugin.editor());
    ASSERT_NE (editor, nullptr);
    auto& browser = *editor->design->header->presetBrowser;
    browser.setVisible (true);
    auto& list = browser.presetsList;
    ASSERT_GE (list.getModel()->getNumRows(), 4);

    constexpr int restores = 200;
    std::atomic<bool> restoring { true };

    std::thread restorer ([&]
    {
        for (int i = 0; i < restores; ++i)
            plugin.setState (states[static_cast<size_t> (i) % states.size()]);

        restoring = false;
    });

    int clicks = 0;
    int unswitched = 0;
    for (; restoring || clicks < 100; ++clicks)
    {
        // The first rows in turns, each marked at one click and unmarked at the next.
        auto* item = dynamic_cast<BrowserListBoxItem*> (list.getComponentForRowNumber (clicks % 4));
        auto* preset = item != nullptr ? dynamic_cast<Preset*> (item->entry) : nullptr;
        if (preset == nullptr)
            break;

        const bool marked = preset->favourite;
        click (item->iconButton);
        if (preset->favourite == marked)
            ++unswitched;
    }

    restorer.join();
    EXPECT_GE (clicks, 100) << "a row's star went missing";
    EXPECT_EQ (unswitched, 0) << "of " << clicks << " clicks";
}
