#include "FlangerDSPKernel.h"

#include "engine/VectorFunctions.h"
#include "engine/VectorOps.h"
#include "FlangerParameterList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr float maximumDelayMs = 30.0f;

    // The nearest integer (halves away from zero) limited to [low, high]; NaN gives low.
    int nearestIndex (float value, int low, int high) noexcept
    {
        if (! (value > static_cast<float> (low) - 0.5f))
            return low;
        if (! (value < static_cast<float> (high) + 0.5f))
            return high;
        return static_cast<int> (std::lround (value));
    }

    // Copies a buffer, replacing NaN and infinities by 0.
    void copyFinite (const float* source, float* destination, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = source[i];
            destination[i] = x - x == 0.0f ? x : 0.0f;
        }
    }

    bool allFinite (const float* a, int n) noexcept
    {
        // On the bit patterns: an all-ones exponent (infinity or NaN) plus one exponent step carries
        // into the top bit. An OR of integers runs four samples at a time, where a float sum would
        // wait on the previous addition at every sample.
        uint32_t carried = 0;
        for (int i = 0; i < n; ++i)
        {
            uint32_t bits;
            std::memcpy (&bits, a + i, sizeof bits);
            carried |= (bits & 0x7f800000u) + 0x00800000u;
        }
        return (carried & 0x80000000u) == 0;
    }

    // Near the smallest normal floats the flushed rounding errors of the filters, amplified by a
    // high feedback, would keep a faint noise circulating for good. Values this far below audibility
    // (-600 dB) become exact zeros before they enter the ring, so silence in gives silence out.
    inline float flushTiny (float x) noexcept
    {
        return std::fabs (x) < 1.0e-30f ? 0.0f : x;
    }

    // Clamps so that a NaN becomes low.
    void clampToRange (float* a, float low, float high, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            float x = a[i];
            x = low < x ? x : low;
            a[i] = x < high ? x : high;
        }
    }
}

const double FlangerDSPKernel::beatDivisionLengths[18] = {
    32.0, 16.0, 8.0, 4.0, 2.0, 1.0, 0.5, 0.375, 0.333333, 0.3125,
    0.25, 0.1875, 0.166666667, 0.125, 0.0833333, 0.0625, 0.041666667, 0.03125
};

FlangerDSPKernel::FlangerDSPKernel()
{
    auto makeBuffer = [] { return Buffer (new float[processBlockMaxLength]()); };
    for (auto& b : wet)
        b = makeBuffer();
    for (auto& b : delayed)
        b = makeBuffer();
    for (auto& b : lfoOutput)
        b = makeBuffer();
    for (auto& b : baseDelay)
        b = makeBuffer();
    for (auto& b : envelope)
        b = makeBuffer();
    for (auto& b : phase)
        b = makeBuffer();
    filterFrequency = makeBuffer();
    signedWidth = makeBuffer();
    zero = makeBuffer();
    delaySeconds = makeBuffer();

    setParameterList (std::make_unique<FlangerParameterList>());
    parameterBuffers.ensureIndex (FlangerParameter::count - 1);
}

FlangerDSPKernel::~FlangerDSPKernel() = default;

float FlangerDSPKernel::randomValue (int index, float value)
{
    switch (index)
    {
        case FlangerParameter::dryWet: return 20.0f + 80.0f * diceRandom.nextUnit();
        case FlangerParameter::inputFilterFrequency: return 20.0f + 1980.0f * diceRandom.nextUnit();
        case FlangerParameter::inputFilterResonance: return -6.0f + 12.0f * diceRandom.nextUnit();
        default: return value;
    }
}

void FlangerDSPKernel::prepare()
{
    inputGain.prepare (channelCount, sampleRate);
    inputFilter.prepare (channelCount, sampleRate);
    lfoA.prepare (channelCount, sampleRate);
    lfoB.prepare (channelCount, sampleRate);
    delayLine.prepare (channelCount, sampleRate);
    envelopeFollower.prepare (channelCount, sampleRate);

    for (auto* lfo : { &lfoA, &lfoB })
    {
        lfo->reset();
        lfo->smoothingOn = true;
        lfo->squaringOn = false;
    }

    delayLine.feedbackFilter.prepare (delayLine.channelCount, delayLine.sampleRate);

    for (auto& reader : delayLine.readers)
        reader.minimumDelay = static_cast<float> (chunkLength);
}

void FlangerDSPKernel::discreteParameterChanged (int index, float value)
{
    switch (index)
    {
        case FlangerParameter::inputFilterType:
        {
            const int type = nearestIndex (value, 0, 1) == 0 ? BiquadFilter::lowShelf : BiquadFilter::highPass;
            if (type != inputFilter.filterType)
            {
                inputFilter.filterType = type;
                inputFilter.reset();
            }
            break;
        }
        case FlangerParameter::lfoSyncModeA: lfoA.synced = value == 0.0f ? 1 : 0; break;
        case FlangerParameter::lfoSyncModeB: lfoB.synced = value == 0.0f ? 1 : 0; break;
        case FlangerParameter::lfoSyncRateA: lfoA.divisionLength = static_cast<float> (beatDivisionLengths[nearestIndex (value, 0, 17)]); break;
        case FlangerParameter::lfoSyncRateB: lfoB.divisionLength = static_cast<float> (beatDivisionLengths[nearestIndex (value, 0, 17)]); break;
        case FlangerParameter::lfoTypeA: lfoA.shape = nearestIndex (value, 0, 6) <= 5 ? nearestIndex (value, 0, 6) : 0; break;
        case FlangerParameter::lfoTypeB: lfoB.shape = nearestIndex (value, 0, 6) <= 5 ? nearestIndex (value, 0, 6) : 0; break;
        case FlangerParameter::lfoBDestination: lfoBDestination = nearestIndex (value, 0, 2); break;
        case FlangerParameter::polarity: polarity = 1 - 2 * nearestIndex (value, 0, 1); break;
        default: break;
    }
}

double FlangerDSPKernel::tailLengthSeconds() const
{
    // With feedback the delay loop rings like a short reverb: each pass through the loop keeps up
    // to the strongest feedback of the signal, and the longest loop is the longest delay plus
    // the reader's fixed distance and interpolation centre. The tail lasts until that ring has
    // fallen by 60 dB.
    constexpr double fallRatio = 1000.0;
    const double strongestFeedback = getParameters()[FlangerParameter::delayFeedback]->maximum;
    const double passes = std::log (fallRatio) / -std::log (strongestFeedback);

    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const double longestLoopSeconds = maximumDelayMs * 0.001 + (DelayLine::fixedDistance + 1) / rate;
    return passes * longestLoopSeconds;
}

void FlangerDSPKernel::reset()
{
    lfoA.reset();
    lfoB.reset();
    delayLine.reset();
}

const float* FlangerDSPKernel::parameterValues (int index) const noexcept
{
    return parameterBuffers[static_cast<size_t> (index)].values;
}

bool FlangerDSPKernel::isConstant (int index) const noexcept
{
    return parameterBuffers[static_cast<size_t> (index)].constant;
}

void FlangerDSPKernel::process (int numSamples)
{
    // A call without samples reaches none of the blocks, which carry state from a block's last sample.
    if (numSamples <= 0)
        return;

    const int n = std::min (numSamples, processBlockMaxLength);
    beginBlock (n, parameterBuffers);

    if (inputChannels.empty() || outputChannels.empty() || inputChannels[0] == nullptr || outputChannels[0] == nullptr)
        return;

    const int channels = std::min ({ channelCount, 2, static_cast<int> (delayLine.rings.size()) });
    if (channels <= 0)
        return;
    for (int c = 0; c < channels; ++c)
        if (inputChannels[0][c] == nullptr || outputChannels[0][c] == nullptr)
            return;

    computeFilterFrequency (n);
    filterInput (n, channels);
    runLfos (n, channels);
    computeModulation (n, channels);

    for (int c = 0; c < channels; ++c)
    {
        writeMeter (FlangerParameter::lfoAMeter, c, meterValues[c]);
        writeMeter (FlangerParameter::lfoBMeter, c, meterValues[2 + c]);
        writeMeter (FlangerParameter::envelopeMeter, c, meterValues[4 + c]);
    }

    computeDelayTimes (n, channels);
    runDelayLoop (n, channels);

    // Output: the wet signal with its polarity, scaled by the dry/wet amount, over the dry input.
    const float* dryWetValues = parameterValues (FlangerParameter::dryWet);
    const float polarityFactor = static_cast<float> (polarity) * 0.01f;
    for (int c = 0; c < channels; ++c)
    {
        const float* d = delayed[c].get();
        const float* in = inputChannels[0][c];
        float* out = outputChannels[0][c];
        for (int i = 0; i < n; ++i)
            out[i] = (d[i] * polarityFactor) * dryWetValues[i] + in[i];
    }
}

void FlangerDSPKernel::computeFilterFrequency (int n)
{
    // From the note-domain values, kept below Nyquist; a still frequency is computed once.
    float* frequency = filterFrequency.get();
    const float* notes = parameterValues (FlangerParameter::inputFilterFrequency);
    const int distinct = isConstant (FlangerParameter::inputFilterFrequency) ? 1 : n;
    vectorMultiplyConstantAdd (notes, 0.0577622652f, 0.0f, frequency, distinct);
    vectorExp (frequency, frequency, distinct);
    vectorMultiplyConstantAddInPlace (8.175799369812012f, 0.0f, frequency, distinct);
    clampToRange (frequency, 20.0f, static_cast<float> (sampleRate / 2.1), distinct);
    if (distinct == 1)
        vectorFill (frequency[0], frequency, n);
}

void FlangerDSPKernel::filterInput (int n, int channels)
{
    using namespace FlangerParameter;

    // The envelope follows the unprocessed input (its gain is 0 dB); non-finite input samples
    // never enter the wet path.
    EnvelopeParameters envelopeParameters;
    envelopeParameters.attack = parameterValues (envelopeAttack);
    envelopeParameters.release = parameterValues (envelopeRelease);
    envelopeParameters.amount = parameterValues (envelopeAmount);

    // A gain that holds still over the block is one factor (none at 0 dB).
    GainParameters gainParameters;
    if (isConstant (FlangerParameter::inputGain))
        gainParameters.gain.value = parameterValues (FlangerParameter::inputGain)[0];
    else
        gainParameters.gain.buffer = parameterValues (FlangerParameter::inputGain);

    for (int c = 0; c < channels; ++c)
    {
        float* w = wet[c].get();
        copyFinite (inputChannels[0][c], w, n);
        envelopeFollower.process (w, envelope[c].get(), n, c, envelopeParameters);
        inputGain.process (w, static_cast<uint32_t> (n), gainParameters);
    }

    BiquadFilterParameters filterParameters;
    filterParameters.frequency.buffer = filterFrequency.get();
    filterParameters.resonance.buffer = parameterValues (inputFilterResonance);
    const auto count = static_cast<uint64_t> (n);
    if (channels == 2)
        inputFilter.processStereo (wet[0].get(), wet[1].get(), count, filterParameters);
    else
        inputFilter.process (wet[0].get(), count, 0, filterParameters);
}

void FlangerDSPKernel::runLfos (int n, int channels)
{
    using namespace FlangerParameter;

    // Phase differences in cycles.
    vectorMultiplyConstantAdd (parameterValues (lfoPhaseA), 0.0027777778f, 0.0f, phase[0].get(), n);
    vectorMultiplyConstantAdd (parameterValues (lfoPhaseB), 0.0027777778f, 0.0f, phase[1].get(), n);

    LfoParameters parametersA;
    parametersA.rate = parameterValues (lfoFreeRateA);
    parametersA.offset = parameterValues (lfoOffsetA);
    parametersA.phase = phase[0].get();
    LfoParameters parametersB;
    parametersB.rate = parameterValues (lfoFreeRateB);
    parametersB.offset = parameterValues (lfoOffsetB);
    parametersB.phase = lfoBDestination == 2 ? zero.get() : phase[1].get();

    // The LFOs see the host's position one block ahead.
    const auto tempo = static_cast<float> (transport.tempo);
    const double position = transport.positionInQuarterNotes
                          + (1.0 / static_cast<double> (60.0f / tempo)) * (static_cast<double> (n) / sampleRate);
    for (auto* lfo : { &lfoA, &lfoB })
    {
        lfo->tempo = tempo;
        lfo->transportPosition = position;
        lfo->transportPlaying = transport.playing;
    }

    // Each LFO keeps its own random generator, so running LFO A's channels before LFO B's draws
    // the same values as alternating between them.
    if (channels == 2)
    {
        Lfo::processStereoPair (lfoA, lfoOutput[0].get(), lfoOutput[1].get(), parametersA,
                                lfoB, lfoOutput[2].get(), lfoOutput[3].get(), parametersB, n);
    }
    else
    {
        lfoA.process (lfoOutput[0].get(), n, 0, parametersA);
        lfoB.process (lfoOutput[2].get(), n, 0, parametersB);
    }
}

void FlangerDSPKernel::computeModulation (int n, int channels)
{
    using namespace FlangerParameter;

    // Per channel, in one pass: the LFOs scaled by their depths in percent, LFO B added to the
    // time modulation or to the feedback, and the envelope added to the time modulation.
    const float* depthA = parameterValues (lfoDepthA);
    const float* depthB = parameterValues (lfoDepthB);
    const float* feedback = parameterValues (delayFeedback);

    for (int c = 0; c < channels; ++c)
    {
        float* a = lfoOutput[c].get();
        float* b = lfoOutput[2 + c].get();
        float* e = envelope[c].get();

        meterValues[c] = (a[0] * depthA[0]) * 0.01f;
        meterValues[2 + c] = (b[0] * depthB[0]) * 0.01f;
        meterValues[4 + c] = e[0] * 0.025f;

        switch (lfoBDestination)
        {
            case 0:
                for (int i = 0; i < n; ++i)
                {
                    const float scaledB = (b[i] * depthB[i]) * 0.01f;
                    a[i] = (((a[i] * depthA[i]) * 0.01f) + scaledB) + e[i] * 0.025f;
                    b[i] = scaledB;
                }
                break;
            case 1:
                for (int i = 0; i < n; ++i)
                {
                    const float sum = (b[i] * depthB[i]) * 0.01f + feedback[i];
                    b[i] = -0.99f > sum ? -0.99f : (0.99f < sum ? 0.99f : sum); // a NaN passes
                    a[i] = ((a[i] * depthA[i]) * 0.01f) + e[i] * 0.025f;
                }
                break;
            default:
                for (int i = 0; i < n; ++i)
                {
                    b[i] = (b[i] * depthB[i]) * 0.01f;
                    a[i] = ((a[i] * depthA[i]) * 0.01f) + e[i] * 0.025f;
                }
                break;
        }
    }
}

void FlangerDSPKernel::computeDelayTimes (int n, int channels)
{
    // Delay times: DelayTime x (1 -/+ width) x (1 + modulation), within [0, 30] ms, in seconds.
    const float* width = parameterValues (FlangerParameter::width);
    if (lfoBDestination == 2)
    {
        // Only channel 0's LFO B drives the width.
        float* b0 = lfoOutput[2].get();
        for (int i = 0; i < n; ++i)
        {
            const float sum = b0[i] + width[i];
            b0[i] = -1.0f > sum ? -1.0f : (1.0f < sum ? 1.0f : sum); // a NaN passes
        }
        width = b0;
    }

    const float* delayTimeMs = parameterValues (FlangerParameter::delayTime);
    for (int c = 0; c < channels; ++c)
    {
        const auto sign = static_cast<float> (2 * c - 1);
        const float* modulation = lfoOutput[c].get();
        float* seconds = baseDelay[c].get();
        for (int i = 0; i < n; ++i)
        {
            const float base = delayTimeMs[i] * (width[i] * sign + 0.0f) + delayTimeMs[i];
            float ms = base * modulation[i] + base;
            ms = 0.0f < ms ? ms : 0.0f; // a NaN becomes 0
            ms = ms < maximumDelayMs ? ms : maximumDelayMs;
            seconds[i] = ms * 0.001f + 0.0f;
        }
    }
}

void FlangerDSPKernel::runDelayLoop (int n, int channels)
{
    // A non-finite value from the input filter (a huge input) must not reach the ring.
    if (! recoverIfNotFinite (wet, n, channels))
        return;

    // The loop closes its feedback path after every stretch of delayLoopLength samples. The reader
    // trails the writer by at least 64 + 4 samples, so no read of a stretch can reach a sample the
    // same stretch writes: the result is the same as with any shorter stretch.
    static_assert (delayLoopLength <= DelayLine::fixedDistance, "a stretch must not read what it writes");

    const float* feedback[2];
    for (int c = 0; c < channels; ++c)
        feedback[c] = lfoBDestination == 1 ? lfoOutput[2 + c].get() : parameterValues (FlangerParameter::delayFeedback);

    for (int offset = 0; offset < n; offset += delayLoopLength)
    {
        const int length = std::min (delayLoopLength, n - offset);

        for (int c = 0; c < channels; ++c)
        {
            float* d = delayed[c].get() + offset;
            delayLine.read (delayLine.readers[static_cast<size_t> (c)], baseDelay[c].get() + offset, d,
                            delayLine.rings[static_cast<size_t> (c)], length);
            std::memcpy (feedbackChunk[c], d, sizeof (float) * static_cast<size_t> (length));
        }

        // High pass and saturation of both channels' fed-back signals.
        if (channels == 2)
            delayLine.processFeedbackStereo (feedbackChunk[0], feedbackChunk[1], length);
        else
            delayLine.processFeedback (feedbackChunk[0], length, 0);

        for (int c = 0; c < channels; ++c)
        {
            float* x = feedbackChunk[c];
            const float* f = feedback[c] + offset;
            const float* w = wet[c].get() + offset;
            for (int i = 0; i < length; ++i)
                x[i] = flushTiny (x[i] * f[i] + w[i]);
            delayLine.write (x, length, c);
        }
    }

    recoverIfNotFinite (delayed, n, channels);
}

bool FlangerDSPKernel::recoverIfNotFinite (const Buffer* signals, int n, int channels)
{
    bool finite = true;
    for (int c = 0; c < channels; ++c)
        finite = finite && allFinite (signals[c].get(), n);

    if (finite)
        return true;

    // Start the wet path afresh: this block is dry only, and the memories that held the
    // non-finite values are cleared without allocating.
    for (int c = 0; c < channels; ++c)
        std::fill (delayed[c].get(), delayed[c].get() + n, 0.0f);
    delayLine.reset();
    delayLine.feedbackFilter.clearMemory();
    inputFilter.clearMemory();
    return false;
}
