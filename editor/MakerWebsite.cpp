/*
 * Returns the maker's web site, which a compile-time macro fixes.
 */
#include "MakerWebsite.h"

juce::String defaultMakerWebsite()
{
    return KOVRIN_MAKER_WEBSITE;
}
