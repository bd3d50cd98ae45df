/*
 * Shared conversions and layout steps for the controls: UTF-8 text as JUCE strings, a host
 * parameter's plain value, a part embedded without its title, and float-to-int conversions that
 * clamp before they cast.
 */
#include "ControlHelpers.h"

#include "UIContainer.h"

#include <cmath>

juce::String toJuceString (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

float plainValueOf (const HostParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

void embedWithoutTitle (UIContainer& part)
{
    part.showTitle = false;
    part.titleHeight = 0;
    part.title->setVisible (false);
    part.resized();
}

int toIntTruncated (float value) noexcept
{
    // The largest float below 2^31 and its negative both convert exactly.
    constexpr float limit = 2147483520.0f;

    if (std::isnan (value))
        return 0;

    // Clamping before the cast keeps the conversion defined: for example 3e9 becomes 2147483520,
    // and -2.7 truncates to -2.
    return static_cast<int> (juce::jlimit (-limit, limit, value));
}

int toIntRounded (float value) noexcept
{
    return toIntTruncated (std::round (value));
}
