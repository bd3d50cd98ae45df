#pragma once

#include "tests/support/ScopedHome.h"

#include <juce_core/juce_core.h>

#include <malloc.h>

// A musician's user preset library for the benchmarks: a home folder of its own holding a number of
// plain user preset files of about 1 kB each, written as the plug-in writes them, every tenth with
// a category. HOME points at it for as long as it lives.
class PresetLibraryHome : public ScopedHome
{
public:
    explicit PresetLibraryHome (int presetCount)
    {
        userFolder().createDirectory();
        for (int i = 0; i < presetCount; ++i)
            userFolder().getChildFile ("Library " + juce::String (i).paddedLeft ('0', 4) + ".fgprs").replaceWithText (document (i));
    }

    // A preset document with values that differ from preset to preset.
    static juce::String document (int seed)
    {
        static const char* const ids[] = {
            "DelayFeedback", "DelayTime", "DryWet", "EnvelopeAmount", "EnvelopeAttack", "EnvelopeRelease",
            "InputFilterFrequency", "InputFilterResonance", "InputFilterType", "InputGain", "LFOBDestination",
            "LFODepthA", "LFODepthB", "LFOFreeRateA", "LFOFreeRateB", "LFOOffsetA", "LFOOffsetB", "LFOPhaseA",
            "LFOPhaseB", "LFOSyncModeA", "LFOSyncModeB", "LFOSyncRateA", "LFOSyncRateB", "LFOTypeA", "LFOTypeB",
            "Polarity", "Width"
        };

        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<plist version=\"1.0\">\r\n  <dict>\r\n");
        if (seed % 10 == 0)
            text << "    <key>Categories</key>\r\n    <array>\r\n      <string>lead</string>\r\n    </array>\r\n";

        for (const auto* id : ids)
        {
            const juce::String key (id);
            const bool choice = key.contains ("Type") || key.contains ("Mode") || key.contains ("Destination") || key == "Polarity";
            const auto value = choice ? juce::String (seed % 2) : juce::String (0.25 + 0.001 * (seed % 500), 4);
            text << "    <key>" << key << "</key>\r\n    <real>" << value << "</real>\r\n";
        }

        return text + "  </dict>\r\n</plist>\r\n";
    }

    JUCE_DECLARE_NON_COPYABLE (PresetLibraryHome)
};

// Bytes the process holds on its heap now, small blocks and large mappings alike.
inline double heapBytesInUse()
{
    const auto info = mallinfo2();
    return static_cast<double> (info.uordblks + info.hblkhd);
}

inline double millisecondsSince (double startMs)
{
    return juce::Time::getMillisecondCounterHiRes() - startMs;
}
