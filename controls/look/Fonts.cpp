/*
 * Builds fonts from the embedded Oswald data. Every call creates a new typeface, so callers cache
 * the result in statics. The Light data is used for any weight other than regular or bold.
 */
#include "Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "KovrinFonts.h"

juce::Font createOswaldFont (OswaldWeight weight)
{
    const char* data = KovrinFonts::Oswald_300Light_ttf;
    int size = KovrinFonts::Oswald_300Light_ttfSize;

    if (weight == OswaldWeight::regular)
    {
        data = KovrinFonts::Oswald_400Regular_ttf;
        size = KovrinFonts::Oswald_400Regular_ttfSize;
    }
    else if (weight == OswaldWeight::bold)
    {
        data = KovrinFonts::Oswald_700Bold_ttf;
        size = KovrinFonts::Oswald_700Bold_ttfSize;
    }

    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)));
}

const juce::Font& oswaldRegularFont()
{
    static const juce::Font font = createOswaldFont (OswaldWeight::regular);
    return font;
}

juce::Font valueTextFont()
{
    static const juce::Font font = createOswaldFont (OswaldWeight::light);

    auto copy = font;

    // For example, a window 600 px high gives a height of 33.
    if (auto* window = juce::Desktop::getInstance().getComponent (0))
        copy.setHeight (static_cast<float> (window->getHeight()) * 0.055f);

    return copy;
}
