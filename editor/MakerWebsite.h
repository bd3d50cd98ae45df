#pragma once

#include <juce_core/juce_core.h>

// The maker's web site, scheme and host (a build setting): the version service lives under it, and
// the about panel's link and the maker logo open it.
juce::String defaultMakerWebsite();
