#include "FlangerDSPKernel.h"

#include "../VectorFunctions.h"
#include "../VectorOps.h"
#include "FlangerParameterList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // The delay loop closes its feedback path after every stretch of this many samples. The reader
    // trails the writer by at least 64 + 4 samples, so no read of a stretch can reach a sample the
    // same stretch writes: the result is the same as with any shorter stretch.
    constexpr int delayLoopLength = 64;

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
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += a[i] * 0.0f; // NaN as soon as one value is NaN or infinite
        return sum == 0.0f;
    }

    // Near the smallest normal floats the flushed rounding errors of the filters, amplified by a
    // high feedback, would keep a faint noise circulating for good. Values this far below audibility
    // (-600 dB) become exact zeros before they enter the ring, so silence in gives silence out.
    void flushTiny (float* a, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            a[i] = std::fabs (a[i]) < 1.0e-30f ? 0.0f : a[i];
    }

    bool isConstant (const float* a, int n) noexcept
    {
        bool constant = true;
        for (int i = 1; i < n; ++i)
            constant &= a[i] == a[0];
        return constant;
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
    vectorInit();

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

    using namespace FlangerParameter;
    const auto count = static_cast<uint64_t> (n);

    // Filter frequency from its note-domain values, kept below Nyquist.
    float* frequency = filterFrequency.get();
    const float* notes = parameterValues (inputFilterFrequency);
    const int distinct = isConstant (notes, n) ? 1 : n; // a still frequency is computed once
    vectorMultiplyConstantAdd (notes, 0.0577622652f, 0.0f, frequency, distinct);
    vectorExp (frequency, frequency, distinct);
    vectorMultiplyConstantAddInPlace (8.175799369812012f, 0.0f, frequency, distinct);
    clampToRange (frequency, 20.0f, static_cast<float> (sampleRate / 2.1), distinct);
    if (distinct == 1)
        vectorFill (frequency[0], frequency, n);

    // The envelope follows the unprocessed input; non-finite input samples never enter the wet path.
    EnvelopeParameters envelopeParameters;
    envelopeParameters.attack = parameterValues (envelopeAttack);
    envelopeParameters.release = parameterValues (envelopeRelease);
    envelopeParameters.amount = parameterValues (envelopeAmount);
    envelopeParameters.gain = zero.get();

    GainParameters gainParameters;
    gainParameters.gain.buffer = parameterValues (FlangerParameter::inputGain);
    BiquadFilterParameters filterParameters;
    filterParameters.frequency.buffer = frequency;
    filterParameters.resonance.buffer = parameterValues (inputFilterResonance);

    for (int c = 0; c < channels; ++c)
    {
        float* w = wet[c].get();
        copyFinite (inputChannels[0][c], w, n);
        envelopeFollower.process (w, envelope[c].get(), n, c, envelopeParameters);
        inputGain.process (w, static_cast<uint32_t> (n), gainParameters);
        inputFilter.process (w, count, static_cast<uint64_t> (c), filterParameters);
    }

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

    const float* depthA = parameterValues (lfoDepthA);
    const float* depthB = parameterValues (lfoDepthB);
    const float* feedback = parameterValues (delayFeedback);

    for (int c = 0; c < channels; ++c)
    {
        float* a = lfoOutput[c].get();
        float* b = lfoOutput[2 + c].get();

        lfoA.process (a, n, c, parametersA);
        vectorMultiply (a, depthA, a, n);
        vectorMultiplyConstantAddInPlace (0.01f, 0.0f, a, n);
        meterValues[c] = a[0];

        lfoB.process (b, n, c, parametersB);
        vectorMultiply (b, depthB, b, n);
        vectorMultiplyConstantAddInPlace (0.01f, 0.0f, b, n);
        meterValues[2 + c] = b[0];

        if (lfoBDestination == 0)
        {
            vectorAdd (a, b, a, n);
        }
        else if (lfoBDestination == 1)
        {
            vectorAdd (b, feedback, b, n);
            vectorClamp (b, -0.99f, 0.99f, b, count);
        }

        float* e = envelope[c].get();
        vectorMultiplyConstantAddInPlace (0.025f, 0.0f, e, n);
        vectorAdd (a, e, a, n);
        meterValues[4 + c] = e[0];
    }

    for (int c = 0; c < channels; ++c)
    {
        writeMeter (lfoAMeter, c, meterValues[c]);
        writeMeter (lfoBMeter, c, meterValues[2 + c]);
        writeMeter (envelopeMeter, c, meterValues[4 + c]);
    }

    // Delay times in ms: DelayTime x (1 -/+ width) x (1 + modulation), within [0, 30].
    const float* width = parameterValues (FlangerParameter::width);
    if (lfoBDestination == 2)
    {
        float* b0 = lfoOutput[2].get();
        vectorAdd (b0, width, b0, n);
        vectorClamp (b0, -1.0f, 1.0f, b0, count);
        width = b0;
    }

    const float* delayTimeMs = parameterValues (delayTime);
    for (int c = 0; c < channels; ++c)
    {
        float* sw = signedWidth.get();
        vectorMultiplyConstantAdd (width, static_cast<float> (2 * c - 1), 0.0f, sw, n);
        float* base = baseDelay[c].get();
        vectorMultiplyAdd (delayTimeMs, sw, delayTimeMs, base, count);
        vectorMultiplyAdd (base, lfoOutput[c].get(), base, base, count);
        clampToRange (base, 0.0f, maximumDelayMs, n);
    }

    runDelayLoop (n, channels);

    // Output: the wet signal with its polarity, scaled by the dry/wet amount, over the dry input.
    const float* dryWetValues = parameterValues (dryWet);
    const float polarityFactor = static_cast<float> (polarity) * 0.01f;
    for (int c = 0; c < channels; ++c)
    {
        float* w = wet[c].get();
        vectorMultiplyConstantAddInPlace (polarityFactor, 0.0f, w, n);
        vectorMultiplyAdd (w, dryWetValues, inputChannels[0][c], outputChannels[0][c], count);
    }
}

void FlangerDSPKernel::runDelayLoop (int n, int channels)
{
    // A non-finite value from the input filter (a huge input) must not reach the ring.
    if (! recoverIfNotFinite (n, channels))
        return;

    float* scratch = delayLine.scratchBuffer.get();
    float* output = delayLine.outputBuffer.get();

    for (int offset = 0; offset < n; offset += delayLoopLength)
    {
        const int length = std::min (delayLoopLength, n - offset);
        const auto count = static_cast<uint64_t> (length);

        for (int c = 0; c < channels; ++c)
        {
            const float* feedback = lfoBDestination == 1 ? lfoOutput[2 + c].get() : parameterValues (FlangerParameter::delayFeedback);
            float* w = wet[c].get() + offset;

            vectorMultiplyConstantAdd (baseDelay[c].get() + offset, 0.001f, 0.0f, scratch, length);
            delayLine.read (delayLine.readers[static_cast<size_t> (c)], scratch, output, delayLine.rings[static_cast<size_t> (c)], length);
            std::memcpy (scratch, output, sizeof (float) * count);
            delayLine.processFeedback (scratch, length, c);
            vectorMultiplyAdd (scratch, feedback + offset, w, scratch, count);
            flushTiny (scratch, length);
            delayLine.write (scratch, length, c);
            std::memcpy (w, output, sizeof (float) * count);
        }
    }

    recoverIfNotFinite (n, channels);
}

bool FlangerDSPKernel::recoverIfNotFinite (int n, int channels)
{
    bool finite = true;
    for (int c = 0; c < channels; ++c)
        finite = finite && allFinite (wet[c].get(), n);

    if (finite)
        return true;

    // Start the wet path afresh: this block is dry only, and the memories that held the
    // non-finite values are cleared without allocating.
    for (int c = 0; c < channels; ++c)
        std::fill (wet[c].get(), wet[c].get() + n, 0.0f);
    delayLine.reset();
    delayLine.feedbackFilter.clearMemory();
    inputFilter.clearMemory();
    return false;
}
