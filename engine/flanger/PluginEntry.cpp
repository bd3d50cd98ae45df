#include "FlangerProcessor.h"

// Called by JUCE's plug-in client for every instance the host creates.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FlangerProcessor();
}
