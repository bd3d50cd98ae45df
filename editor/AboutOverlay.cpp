/*
 * Builds the about panel at 0.85 panel opacity; both arguments go unused.
 */
#include "AboutOverlay.h"

AboutOverlay::AboutOverlay (const juce::XmlElement*, const juce::Image&)
{
    panelAlpha = 0.85f;
}

AboutOverlay::~AboutOverlay() = default;
