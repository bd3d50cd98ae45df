#pragma once

#include <memory>
#include <string>

// Calf Flanger (Debian's calf-plugins, an LV2 plug-in), hosted with lilv, as the peer our timings
// are compared with. Built only where lilv is installed; load() returns null where the Calf bundle
// is not.
class CalfFlanger
{
public:
    // A sweep comparable to one of our kernel settings ("4bars", "worst"): delay range, rate,
    // feedback and wet level set alike.
    static std::unique_ptr<CalfFlanger> load (double sampleRate, const std::string& setting);

    ~CalfFlanger();
    CalfFlanger (const CalfFlanger&) = delete;
    CalfFlanger& operator= (const CalfFlanger&) = delete;

    // Stereo, at most maxBlockLength samples; input and output may be the same memory.
    void process (const float* const* input, float* const* output, int numSamples);

    static constexpr int maxBlockLength = 4096;

private:
    struct Host;
    explicit CalfFlanger (std::unique_ptr<Host>);
    std::unique_ptr<Host> host;
};
