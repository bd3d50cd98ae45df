#pragma once

#include "engine/BiquadFilter.h"
#include "engine/EnvelopeFollower.h"
#include "engine/FilterDSPKernel.h"
#include "engine/Gain.h"
#include "engine/Lfo.h"
#include "FlangerDelayLine.h"

#include <memory>

// The flanger's signal engine. The wet path is input gain and filter, then a delay line whose
// time is modulated per sample by LFO A, optionally LFO B, and the envelope of the dry input,
// spread between the channels by the width, with a filtered and saturated feedback loop. The wet
// signal, with its polarity, is scaled by the dry/wet amount and added to the unchanged input.
class FlangerDSPKernel : public FilterDSPKernel
{
public:
    // Lengths in whole notes of the tempo-synced LFO rates, by the rate parameter's value.
    static const double beatDivisionLengths[18];

    FlangerDSPKernel();
    ~FlangerDSPKernel() override;

    float randomValue (int index, float value) override;
    void prepare() override;
    void process (int numSamples) override;
    void discreteParameterChanged (int index, float value) override;
    void reset() override;
    double tailLengthSeconds() const override;

    // Meter values: LFO A channel 0 and 1, LFO B channel 0 and 1, envelope channel 0 and 1.
    float meterValues[6] = {};
    int lfoBDestination = 0; // 0 time, 1 feedback, 2 width
    ParameterBufferList parameterBuffers;
    // The shortest delay in samples beyond the fixed writer-reader distance.
    int chunkLength = 4;
    Gain inputGain;
    BiquadFilter inputFilter { BiquadFilter::lowShelf };
    FlangerDelayLine delayLine;
    Lfo lfoA;
    Lfo lfoB;
    EnvelopeFollower envelopeFollower;
    int polarity = 1;
    uint64_t lfoCount = 2;

private:
    using Buffer = std::unique_ptr<float[]>;

    const float* parameterValues (int index) const noexcept;
    bool isConstant (int index) const noexcept;
    void computeFilterFrequency (int numSamples);
    void filterInput (int numSamples, int channels);
    void runLfos (int numSamples, int channels);
    void computeModulation (int numSamples, int channels);
    void computeDelayTimes (int numSamples, int channels);
    void runDelayLoop (int numSamples, int channels);
    // Checks signals for non-finite values; if any, silences the wet signal of this block and the
    // memories of the wet path. Returns whether all were finite.
    bool recoverIfNotFinite (const Buffer* signals, int numSamples, int channels);

    // The delay loop closes its feedback path after every stretch of this many samples (see runDelayLoop).
    static constexpr int delayLoopLength = 64;

    Buffer wet[2];      // the filtered input that feeds the delay
    Buffer delayed[2];  // what the delay line returns: the wet signal
    float feedbackChunk[2][delayLoopLength] = {};
    Buffer lfoOutput[4]; // A channel 0 and 1, B channel 0 and 1
    Buffer baseDelay[2]; // the delay times, in seconds once computed
    Buffer envelope[2];
    Buffer phase[2]; // A, B
    Buffer filterFrequency;
    Buffer signedWidth;
    Buffer zero;
    Buffer delaySeconds;
};
