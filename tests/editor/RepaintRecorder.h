#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Records every area a component asks to repaint, its children's requests included: JUCE hands
// each request to the component's cached image on its way to the window, and this "cache" keeps
// nothing but the areas.
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    // The component owns the recorder from now on; detach() ends the recording.
    static RepaintRecorder& attachTo (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder (component);
        component.setCachedComponentImage (recorder);
        return *recorder;
    }

    void detach() { component.setCachedComponentImage (nullptr); }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }

    bool invalidateAll() override
    {
        areas.push_back (component.getLocalBounds());
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }

    void releaseResources() override {}

    // Pixels asked for, overlaps counted once per request.
    juce::int64 requestedPixels() const
    {
        juce::int64 total = 0;
        for (const auto& area : areas)
            total += static_cast<juce::int64> (area.getWidth()) * area.getHeight();
        return total;
    }

    std::vector<juce::Rectangle<int>> areas;

private:
    explicit RepaintRecorder (juce::Component& owner) : component (owner) {}

    juce::Component& component;
};
