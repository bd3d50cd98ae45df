/*
 * Runs frames only while the view is in a window, measuring each frame's gap from the previous
 * one.
 */
#include "AnimatedView.h"

AnimatedView::AnimatedView (int framePeriodMilliseconds)
    : period (framePeriodMilliseconds),
      lastFrameTime (juce::Time::getMillisecondCounter() - static_cast<juce::uint32> (framePeriodMilliseconds))
{
    // Back-dated one period on each restart, so the first frame after showing reports one period.
    whileShowing.onRestart = [this] { lastFrameTime = juce::Time::getMillisecondCounter() - static_cast<juce::uint32> (period); };
}

AnimatedView::~AnimatedView()
{
    frameTimer.stopTimer();
}

void AnimatedView::advanceFrame()
{
    if (! whileShowing.inWindow())
        return;

    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction still gives the right gap when the millisecond counter wraps.
    sinceLastFrame = static_cast<int> (now - lastFrameTime);
    lastFrameTime = now;

    update();

    if (hasNewFrame())
        repaint();
}
