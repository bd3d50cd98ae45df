/*
 * Builds the mode-driven composite whose sub-controls bind the first three parameters, and turns
 * parameter changes into row labels and dimming. The constructor creates all eight sub-controls
 * hidden. attach binds them to the tree and starts a follower that raises updatesArrived on each
 * change. applyPendingUpdate, run on the message thread, passes each row's latest value through
 * the current mode's range to applyUpdate. Rows are stacked by weight at each paint, and a
 * right-click on a row opens the control editor with that row's own range.
 */
#include "MutableContainer.h"

#include "controls/ControlHelpers.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <typeinfo>

namespace
{
    // Guards against a short list: a missing parameter gives null to the sub-controls built for
    // that index.
    Parameter* parameterAt (const std::vector<Parameter*>& parameters, size_t index)
    {
        return index < parameters.size() ? parameters[index] : nullptr;
    }

    // The total weight of the rows, or 0 when it cannot divide a height.
    float totalWeight (const std::vector<MutableRow>& rows)
    {
        float sum = 0.0f;

        for (const auto& row : rows)
            sum += row.weight;

        // A NaN, infinite, zero or negative sum gives 0 so callers can test before dividing;
        // weights 1, 2 and 1 give 4.
        return std::isfinite (sum) && sum > 0.0f ? sum : 0.0f;
    }
}

// Index 0 feeds the base container, slider1 and knob1; index 1 feeds slider2, knob2, the scale
// choice and the toggle; index 2 feeds slider3 and knob3. parameters is declared after the
// sub-controls, so the list is moved only after every parameterAt call has read it.
MutableContainer::MutableContainer (std::vector<Parameter*> list, std::string displayName)
    : UIContainer (parameterAt (list, 0), std::move (displayName)),
      slider1 (std::make_unique<SliderContainer> (parameterAt (list, 0), "1", std::vector<std::string> {})),
      slider2 (std::make_unique<SliderContainer> (parameterAt (list, 1), "2", std::vector<std::string> {})),
      slider3 (std::make_unique<SliderContainer> (parameterAt (list, 2), "3", std::vector<std::string> {})),
      knob1 (std::make_unique<KnobContainer> (parameterAt (list, 0), "1", std::vector<std::string> {})),
      knob2 (std::make_unique<KnobContainer> (parameterAt (list, 1), "2", std::vector<std::string> {})),
      knob3 (std::make_unique<KnobContainer> (parameterAt (list, 2), "3", std::vector<std::string> {})),
      scaleChoice (std::make_unique<RadioContainer> (parameterAt (list, 1), "", std::vector<std::string> { "Chrom", "Major", "Minor" })),
      onOff (std::make_unique<OnOffContainer> (parameterAt (list, 1), "", std::vector<std::string> { "ON", "OFF" })),
      parameters (std::move (list))
{
    // The choice writes its index over two: 0, 0.5 or 1.
    scaleChoice->normalisedValues = true;
    showTitle = false;

    for (auto* control : subControls())
    {
        // Added hidden: the product's editor shows only the sub-controls its rows use.
        addChildComponent (*control);
        control->setColour (colour);
    }
}

MutableContainer::~MutableContainer()
{
    // Stopped first so no other thread raises updatesArrived while the children and rows are torn
    // down.
    follower.stop();
    removeAllChildren();
    rows.clear();
}

std::vector<UIContainer*> MutableContainer::subControls() const
{
    return { slider1.get(), slider2.get(), slider3.get(), knob1.get(), knob2.get(), knob3.get(), scaleChoice.get(), onOff.get() };
}

void MutableContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    valueTree = &tree;

    for (auto* control : { static_cast<UIContainer*> (slider1.get()), static_cast<UIContainer*> (slider2.get()),
                           static_cast<UIContainer*> (slider3.get()), static_cast<UIContainer*> (knob1.get()),
                           static_cast<UIContainer*> (knob2.get()), static_cast<UIContainer*> (knob3.get()),
                           static_cast<UIContainer*> (onOff.get()), static_cast<UIContainer*> (scaleChoice.get()) })
        control->attach (tree);

    std::vector<std::string> ids;
    // Cleared so a second attach does not append a second set of entries.
    hostParameters.clear();

    // ids and hostParameters stay index-aligned with parameters: a null parameter gets an empty id
    // and a null host parameter, so entry i still belongs to row i.
    for (auto* p : parameters)
    {
        ids.push_back (p != nullptr ? p->id : std::string());
        hostParameters.push_back (p != nullptr ? findHostParameter (tree, juce::String (p->id)) : nullptr);
    }

    // Nothing is read now: only changes from here on are pending.
    follower.follow (tree, ids);
}

void MutableContainer::setColour (juce::Colour newColour)
{
    UIContainer::setColour (newColour);

    for (auto* control : subControls())
        control->setColour (newColour);
}

const MutableValueRange* MutableContainer::rangeOfRow (size_t row) const
{
    if (modeTable == nullptr)
        return nullptr;

    const auto mode = modeTable->find (modeName);

    // Null when no table is set, the mode name is absent, the mode has fewer rows, or the row's
    // description is null; a present description may still carry a null range.
    if (mode == modeTable->end() || row >= mode->second.size() || mode->second[row] == nullptr)
        return nullptr;

    return mode->second[row]->range;
}

void MutableContainer::applyPendingUpdate()
{
    // Cleared before the values are taken, so a change that raises it again during the loop leaves
    // it raised for the next call.
    updatesArrived.store (false, std::memory_order_relaxed);

    // In parameter order, each parameter's latest value once.
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (i >= rows.size())
        {
            // No row shows this parameter: its change is dropped.
            follower.takeFresh (i);
            continue;
        }

        // While the mode table lacks the row, its change waits for a later call.
        const auto* range = rangeOfRow (i);

        if (range != nullptr && follower.takeFresh (i))
            applyUpdate (i, follower.latest (i), *range);
    }
}

void MutableContainer::applyUpdate (size_t row, float value, const MutableValueRange& range)
{
    // Without a converter the proportion maps linearly: range 20 to 200 and value 0.5 give 20 +
    // 180 * 0.5 = 110.
    const float shown = range.fromProportion != nullptr ? range.fromProportion (range.rangeStart, range.rangeEnd, value)
                                                        : range.rangeStart + (range.rangeEnd - range.rangeStart) * value;

    // A switch row dims its linked row while the switch is off.
    if (range.linkedRow >= 0 && static_cast<size_t> (range.linkedRow) < rows.size() && row < hostParameters.size()
        && hostParameters[row] != nullptr)
        if (auto* linked = rows[static_cast<size_t> (range.linkedRow)].control)
            linked->setDimmed (plainValueOf (*hostParameters[row]) == 0.0f);

    auto* control = rows[row].control;

    // typeid matches exact types only, so rows of other types, including subclasses, keep their
    // text; the dimming above has already been applied to them.
    if (control == nullptr || (typeid (*control) != typeid (SliderContainer) && typeid (*control) != typeid (KnobContainer)))
        return;

    std::ostringstream text;
    // Fixed notation with one decimal: 110 is written as 110.0, then the unit text is appended.
    text << std::fixed << std::setprecision (1) << shown;

    auto& slider = static_cast<SliderContainer&> (*control);
    slider.lookAndFeel.fixedText = juce::String (text.str()) + range.unitText;
    slider.repaint();
}

void MutableContainer::resized()
{
    // The rows are placed when painting: the product's editor fills them after the layout.
}

void MutableContainer::paint (juce::Graphics&)
{
    placeRows();
}

void MutableContainer::placeRows()
{
    const float S = totalWeight (rows);

    // With no rows or no usable weight nothing is moved, and earlier bounds stay.
    if (S == 0.0f)
        return;

    const float W = static_cast<float> (getWidth());
    const float H = static_cast<float> (getHeight());
    float before = 0.0f;

    // Each row starts at the weight above it: in a 200-pixel-high control with weights 1, 2 and 1
    // the rows get y 0, 50 and 150 and heights 50, 100 and 50.
    for (const auto& row : rows)
    {
        if (row.control != nullptr)
            row.control->setBounds (0, static_cast<int> (H * before / S), juce::jmax (0, static_cast<int> (W)),
                                    juce::jmax (0, static_cast<int> (H * row.weight / S)));

        // Added even for a null control, so later rows keep their place.
        before += row.weight;
    }
}

int MutableContainer::rowAt (float y) const
{
    const float S = totalWeight (rows);

    if (S == 0.0f)
        return -1;

    const float H = static_cast<float> (getHeight());
    float sum = 0.0f;

    // Returns the first row whose lower edge is below y: with the same weights and height, y 120
    // gives row 1, since 200 * 3 / 4 = 150 > 120; y at the bottom edge gives -1.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        sum += rows[i].weight;

        if (H * sum / S > y)
            return static_cast<int> (i);
    }

    return -1;
}

void MutableContainer::mouseDown (const juce::MouseEvent& event)
{
    // Only a right-button press with a delegate set goes on.
    if (! event.mods.isRightButtonDown() || delegate == nullptr || isRepeatedPress (event))
        return;

    // Converted to this control's coordinates, since the event can arrive from a child
    // sub-control.
    const int row = rowAt (event.getEventRelativeTo (this).position.y);

    // A row past the parameter list has no parameter to edit.
    if (row < 0 || static_cast<size_t> (row) >= parameters.size())
        return;

    // Nothing to offer while the mode table lacks the row.
    const auto* range = rangeOfRow (static_cast<size_t> (row));

    if (range == nullptr)
        return;

    // rangeOfRow has already found the mode, the row and its description, so at and the
    // dereference reach existing entries.
    const auto& description = *modeTable->at (modeName)[static_cast<size_t> (row)];
    ControlEditorEntry entry (toJuceString (description.name), parameters[static_cast<size_t> (row)]);
    // The entry carries the row's own range, unit, default and converters, so the editor works in
    // the mode's units instead of the parameter's.
    entry.useCustomRange = true;
    entry.customDefault = range->customDefault;
    entry.unitText = range->unitText;
    entry.rangeStart = range->rangeStart;
    entry.rangeEnd = range->rangeEnd;
    entry.toProportion = range->toProportion;
    entry.fromProportion = range->fromProportion;
    delegate->showControlEditor ({ entry });
}
