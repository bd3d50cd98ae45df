#pragma once

#include "engine/dsp/BiquadFilter.h"
#include "engine/dsp/EnvelopeFollower.h"
#include "engine/dsp/FilterDSPKernel.h"
#include "engine/dsp/Gain.h"
#include "engine/dsp/Lfo.h"
#include "FlangerDelayLine.h"

#include <memory>

// The flanger's signal engine. The wet path is input gain and filter, then a delay line whose
// time is modulated per sample by LFO A, optionally LFO B, and the envelope of the dry input,
// spread between the channels by the width, with a filtered and saturated feedback loop. The wet
// signal, with its polarity, is scaled by the dry/wet amount and added to the unchanged input.
//
// Work that cannot change the output is skipped while it cannot: the scaling and mixing of an
// LFO at depth 0 (the LFO itself keeps running, so it continues exactly when its depth moves),
// the envelope's output at amount 0 (the envelope itself moves on), a shelf at 0 dB once its
// memory has settled (it restarts from an empty memory, as a flat shelf's would be to rounding).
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
    // Each LFO's random steps follow a sequence of their own, which starts anew at every
    // preparation and reset.
    Lfo lfoA { 0x2545f491u };
    Lfo lfoB { 0x9e3779b9u };
    EnvelopeFollower envelopeFollower;
    int polarity = 1;
    uint64_t lfoCount = 2;

private:
    using Buffer = std::unique_ptr<float[]>;

    // A buffer derived sample by sample from one parameter's values, recomputed only when they
    // change: a parameter at rest gives the same buffer block after block.
    struct DerivedBuffer
    {
        Buffer values;
        bool holdsConstant = false;
        float constantSource = 0.0f;
        int constantLength = 0;
    };

    const float* parameterValues (int index) const noexcept;
    bool isConstant (int index) const noexcept;
    // Whether a parameter holds exactly 0 over the whole block.
    bool isZero (int index) const noexcept { return isConstant (index) && parameterValues (index)[0] == 0.0f; }
    // derived[i] = convert (values of the parameter)[i]; convert maps a whole buffer.
    template <typename Convert>
    const float* derive (DerivedBuffer& derived, int index, int n, Convert&& convert);
    // The filter frequencies in hertz of a block in which the frequency glides: only the values the
    // filter reads.
    template <typename Convert>
    const float* filterFrequencyWhileGliding (int n, Convert&& convert);

    // The filtered input that feeds the delay, and the envelope; false when it was not finite
    // and the wet path had to be silenced.
    bool prepareWet (int numSamples, int channels);
    void runLfos (int numSamples, int channels);
    // The delay times (and LFO B's feedback or width) of samples offset .. offset + length - 1.
    void computeDelayTimes (int offset, int length, int channels);
    void runDelayLoop (int numSamples, int channels);
    // The feedback path of one stretch after its high pass: saturation, the feedback factor and the
    // new input, written to the ring.
    void closeFeedbackPath (int length, int channels, const float* const* feedbackValues, const float* const* input);
    // The previous block's last stretch of the feedback path, left open for this block (see
    // carriedLength); its high pass runs beside the smoothing of this block's first
    // firstLength LFO values where it can.
    void closeCarriedStretch (int firstLength);
    // Both channels' feedback high pass over feedbackChunk, length samples, in the filter lanes
    // beside the smoothing of the deferred LFO values from sample from on; false where the high
    // pass cannot run as one section (nothing has run then).
    bool highPassBesideSmoothing (int from, int length);
    // Deferred LFO smoothing: the mirrored LFOs' values up to sample end smoothed, and the
    // smoothing finished for the block.
    void smoothLfosUpTo (int end);
    void finishLfoSmoothing (int numSamples);
    // Silences the wet signal of this block and the memories of the wet path.
    void silenceWetPath (int numSamples, int channels);
    // Clears the delay rings (their reader and writer back in step), the filter memories and the
    // stretch left open for the next block.
    void clearWetPathMemories();
    // Everything the kernel carries from block to block that came from the signal or from time:
    // the wet path's memories, the envelopes, the LFOs' phases, random steps and smoothing, and
    // the meters' values.
    void clearSignalState();

    // The delay loop closes its feedback path after every stretch of this many samples (see runDelayLoop).
    static constexpr int delayLoopLength = 64;

    // Where both LFOs' channels are mirrored, their smoothing runs in the delay loop, a stretch
    // ahead of the delay, in the lanes the feedback high pass leaves free: the two serial
    // recursions then share one chain of dependent arithmetic. Lanes 0 and 1: the high pass's
    // channels; 2 and 3: LFO A's and LFO B's first channel.
    VectorBiquadLanes filterLanes;
    bool smoothingDeferred = false;
    int smoothedLength = 0; // samples of this block's LFO values smoothed so far

    // With the smoothing in the delay loop, a block's last stretch has no next stretch for its high
    // pass to run beside, so its feedback path (high pass, saturation, write) is closed at the start
    // of the next block, beside that block's first smoothing. Nothing reads those samples before
    // then: their own block reads the ring at least 64 + 4 samples behind each sample it writes,
    // and the next block closes the stretch before it reads. What the stretch needs of its own
    // block is kept here.
    int carriedLength = 0; // 0: no stretch left open
    float carriedFeedback[2][delayLoopLength] = {};
    float carriedInput[2][delayLoopLength] = {};

    // Whether this block's LFOs and envelope contribute; one at depth or amount 0 adds nothing.
    bool lfoAActive = true;
    bool lfoBActive = true;
    bool envelopeActive = true;

    Buffer wet[2];      // the filtered input that feeds the delay
    Buffer delayed[2];  // what the delay line returns: the wet signal
    float feedbackChunk[2][delayLoopLength] = {};
    Buffer lfoOutput[4]; // A channel 0 and 1, B channel 0 and 1
    const float* lfoChannel[4] = {}; // this block's LFO values per channel: a buffer above
    Buffer delaySeconds[2];
    Buffer feedback[2];  // with LFO B on the feedback
    Buffer width;        // with LFO B on the width
    Buffer envelope[2];
    DerivedBuffer phase[2]; // A, B, in cycles
    DerivedBuffer filterFrequency;
    Buffer zero;
};
