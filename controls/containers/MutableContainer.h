#pragma once

#include "OnOffContainer.h"
#include "controls/binding/ParameterFollower.h"
#include "RadioContainer.h"
#include "SliderContainer.h"
#include "controls/UIContainer.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

// How a row of a mutable composite shows and edits its parameter: a range of its own with a unit
// and default, optional converters, and the row its switch dims (negative for none).
struct MutableValueRange
{
    using FromProportion = float (*) (float rangeStart, float rangeEnd, float proportion);
    using ToProportion = float (*) (float rangeStart, float rangeEnd, float value);

    float customDefault = 0.0f;
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
    juce::String unitText;
    FromProportion fromProportion = nullptr; // null: linear
    ToProportion toProportion = nullptr;     // null: linear
    int linkedRow = -1;
};

// One row of a mode: its name in the control editor and its range (not owned).
struct MutableRowDescription
{
    std::string name;
    const MutableValueRange* range = nullptr;
};

// The row descriptions of each mode by name; row i of a mode is element i.
using MutableModeTable = std::map<std::string, std::vector<const MutableRowDescription*>>;

// A row the product's editor shows: one of the composite's sub-controls and its height weight.
struct MutableRow
{
    UIContainer* control = nullptr;
    float weight = 1.0f;
};

// A composite whose face changes with a mode. It owns eight ready-made sub-controls over its
// parameters (three sliders, three knobs, a three-way radio group and a toggle), all hidden at
// first; a product's editor picks a mode, lists rows (row i edits parameter i), shows their
// sub-controls, and calls applyPendingUpdate on the message thread to relabel and dim them.
class MutableContainer : public UIContainer
{
public:
    // The control's own parameter first, then the linked ones.
    MutableContainer (std::vector<Parameter*> parameters, std::string name);
    ~MutableContainer() override;

    void attach (juce::AudioProcessorValueTreeState& tree) override;
    void setColour (juce::Colour newColour) override;
    void applyPendingUpdate() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    // Sets the rows' bounds: stacked by weight over the whole control.
    void placeRows();

    // The range of row i in the current mode, or null while the table lacks it.
    const MutableValueRange* rangeOfRow (size_t row) const;

    // The row under a height in the control, or -1.
    int rowAt (float y) const;

    // The sub-controls in child order.
    std::vector<UIContainer*> subControls() const;

    const MutableModeTable* modeTable = nullptr;
    juce::AudioProcessorValueTreeState* valueTree = nullptr;
    std::string modeName { "Volume" };
    std::unique_ptr<SliderContainer> slider1;
    std::unique_ptr<SliderContainer> slider2;
    std::unique_ptr<SliderContainer> slider3;
    std::unique_ptr<KnobContainer> knob1;
    std::unique_ptr<KnobContainer> knob2;
    std::unique_ptr<KnobContainer> knob3;
    std::unique_ptr<RadioContainer> scaleChoice;
    std::unique_ptr<OnOffContainer> onOff;
    std::vector<MutableRow> rows;
    std::vector<Parameter*> parameters;
    std::vector<HostParameter*> hostParameters;
    // Raised from any thread when a parameter changed. Each parameter keeps only its latest
    // value until applyPendingUpdate takes it: nothing grows on the changing thread.
    std::atomic<bool> updatesArrived { false };

private:
    void applyUpdate (size_t row, float value, const MutableValueRange& range);

    ParameterFollower follower { updatesArrived };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MutableContainer)
};
