#pragma once

#include "MeterBuffer.h"
#include "TimerWhileShowing.h"
#include "controls/UIContainer.h"

#include <array>
#include <atomic>
#include <vector>

// The name of a note number with its octave: 60 gives C4, 69 gives A4, -1500 gives C-126.
juce::String noteName (int note);

// A frequency as three lines: the nearest note, the deviation from it in semitones (with a "+"
// above the note) and the frequency in Hz: 440 Hz gives "A4\n0.00\n440.0Hz".
juce::String noteText (float frequency);

// One of the moth's four wings: 0 left fore, 1 right fore, 2 left hind, 3 right hind.
class GlowmothWing final : public juce::Component
{
public:
    explicit GlowmothWing (int index);

    void paint (juce::Graphics& g) override;

    // The wing's outline in its own bounds (mirrored for the left wings).
    juce::Path outline() const;

    // The fill colour at this wing value: full brightness open (0), about 0.685 of it closed (1).
    juce::Colour fillColour() const;

    const int wingIndex;
    float wingValue = 0.0f; // 0 open .. 1 closed; never negative or not a number

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowmothWing)
};

// A moth whose fore and hind wings open and close with two values of a meter buffer of four floats,
// with two read-outs naming the note of the other two values (frequencies in Hz). It binds no host
// parameter; it reads the kernel's buffer for its meter Parameter every 16 ms while it is showing.
class GlowmothViewContainer : public UIContainer,
                              public juce::Timer
{
public:
    GlowmothViewContainer (Parameter* parameter, std::string name);
    ~GlowmothViewContainer() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void timerCallback() override;

    // Wing values past this are all drawn alike (the wings turned far over); it keeps the pixel
    // arithmetic within range.
    static constexpr float maximumWingValue = 1000.0f;
    static constexpr int framePeriod = 16;

    // Given by whoever builds the view, before it is attached.
    MeterBufferLookup meterLookup;
    const std::atomic<float>* meterBuffer = nullptr;
    // The buffer's read-out frequencies ([2] and [3]) and wing values ([0] and [1]); each stays
    // null unless the buffer holds those floats.
    const std::atomic<float>* readoutSource = nullptr;
    std::unique_ptr<juce::Label> leftReadout;
    std::unique_ptr<juce::Label> rightReadout;
    std::vector<juce::Label*> readoutLabels;
    juce::Font readoutFont;
    const std::atomic<float>* wingSource = nullptr;
    std::array<float, 2> lastWingValues { -1.0f, -1.0f };
    std::array<float, 2> lastReadoutValues { 0.0f, 0.0f };
    std::vector<std::unique_ptr<GlowmothWing>> wings;

private:
    // Finds the kernel's buffer (it has none before its first prepare) and the parts it holds.
    void connectToBuffer();

    // Sets each wing's span and value from the last wing values, once there are any; returns the
    // area the wings that changed covered before and cover now.
    juce::Rectangle<int> placeWings();

    TimerWhileShowing whileShowing { *this, *this, framePeriod };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlowmothViewContainer)
};
