/*
 * Brackets host parameter edits in JUCE change gestures. HostEditGesture begins a gesture when
 * built and ends it when destroyed, and a move hands that duty to the new object.
 * setPlainValueIfDifferent wraps a single edit in a gesture of its own. Both paths send a value
 * only when changedNormalisedValue finds that it differs from the current one.
 */
#include "HostParameter.h"

#include <optional>
#include <utility>

HostParameter* findHostParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return tree.getParameter (id);
}

HostEditGesture::HostEditGesture (HostParameter* editedParameter) : parameter (editedParameter)
{
    if (parameter != nullptr)
        parameter->beginChangeGesture();
}

HostEditGesture::~HostEditGesture()
{
    if (parameter != nullptr)
        parameter->endChangeGesture();
}

// The source is left null, so its destructor ends nothing and each begin meets exactly one end.
HostEditGesture::HostEditGesture (HostEditGesture&& other) noexcept
    : parameter (std::exchange (other.parameter, nullptr))
{
}

HostEditGesture& HostEditGesture::operator= (HostEditGesture&& other) noexcept
{
    if (this != &other)
    {
        // The gesture this object held is closed before it takes the other's; otherwise the host
        // would keep it open.
        if (parameter != nullptr)
            parameter->endChangeGesture();

        parameter = std::exchange (other.parameter, nullptr);
    }

    return *this;
}

namespace
{
    // The value's 0..1 form, when it differs (snapped to the parameter's legal values) from the
    // current value.
    std::optional<float> changedNormalisedValue (const HostParameter& parameter, float plainValue)
    {
        const float normalised = parameter.convertTo0to1 (plainValue);
        const float current = parameter.convertFrom0to1 (parameter.getValue());

        // Both sides are compared as snapped plain values. A parameter in whole steps that sits at
        // 3 and is asked for 3.2 snaps to 3, so nothing is sent.
        if (parameter.convertFrom0to1 (normalised) != current)
            return normalised;

        return std::nullopt;
    }
}

void HostEditGesture::setPlainValue (float plainValue)
{
    if (parameter == nullptr)
        return;

    if (const auto normalised = changedNormalisedValue (*parameter, plainValue))
        parameter->setValueNotifyingHost (*normalised);
}

void setPlainValueIfDifferent (HostParameter* parameter, float plainValue)
{
    if (parameter == nullptr)
        return;

    // Like JUCE's own attachments, a click that changes nothing sends no gesture either.
    if (const auto normalised = changedNormalisedValue (*parameter, plainValue))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (*normalised);
        parameter->endChangeGesture();
    }
}
