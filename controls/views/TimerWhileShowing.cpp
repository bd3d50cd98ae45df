/*
 * Keeps a timer running only while a watched component is showing, by following peer and
 * visibility changes. Callbacks call inWindow to stop it once the window has left the desktop.
 */
#include "TimerWhileShowing.h"

TimerWhileShowing::TimerWhileShowing (juce::Component& watchedComponent, juce::Timer& drivenTimer, int periodMilliseconds)
    : juce::ComponentMovementWatcher (&watchedComponent),
      watched (watchedComponent),
      timer (drivenTimer),
      period (periodMilliseconds)
{
    follow();
}

TimerWhileShowing::~TimerWhileShowing()
{
    timer.stopTimer();
}

bool TimerWhileShowing::inWindow()
{
    if (watched.getPeer() != nullptr)
        return true;

    timer.stopTimer();
    return false;
}

void TimerWhileShowing::componentPeerChanged()
{
    follow();
}

void TimerWhileShowing::componentVisibilityChanged()
{
    follow();
}

void TimerWhileShowing::follow()
{
    if (! watched.isShowing())
    {
        timer.stopTimer();
        return;
    }

    // A running timer is left alone, so onRestart fires only after a pause.
    if (timer.isTimerRunning())
        return;

    timer.startTimer (period);

    if (onRestart)
        onRestart();
}
