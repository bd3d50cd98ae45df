#pragma once

#include "TimerWhileShowing.h"

#include <juce_gui_extra/juce_gui_extra.h>

// An animated component whose frames run only while it is showing. JUCE's animated component
// cannot stop its own frame timer, so frames come from a timer of ours that TimerWhileShowing
// drives: each frame calls update() and then repaints, unless the subclass says nothing changed.
class AnimatedView : public juce::AnimatedAppComponent
{
public:
    explicit AnimatedView (int framePeriodMilliseconds);
    ~AnimatedView() override;

    // One frame, as the frame timer runs it: update(), then a repaint when hasNewFrame().
    void advanceFrame();

    bool isAnimating() const noexcept { return frameTimer.isTimerRunning(); }
    int framePeriod() const noexcept { return period; }

    // Whether the last update() changed what the view shows; an idle view is not repainted.
    virtual bool hasNewFrame() const { return true; }

protected:
    // Whole milliseconds since the previous frame (a frame period for the first frame after the
    // view was shown again, so time spent hidden does not jump the animation forward).
    int millisecondsSinceLastFrame() const noexcept { return sinceLastFrame; }

private:
    struct FrameTimer final : juce::Timer
    {
        explicit FrameTimer (AnimatedView& view) : owner (view) {}
        void timerCallback() override { owner.advanceFrame(); }
        AnimatedView& owner;
    };

    const int period;
    juce::uint32 lastFrameTime;
    int sinceLastFrame = 0;
    FrameTimer frameTimer { *this };
    TimerWhileShowing whileShowing { *this, frameTimer, period };

    JUCE_DECLARE_NON_COPYABLE (AnimatedView)
};
