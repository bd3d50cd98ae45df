#include "FlangerDSPKernel.h"

#include "engine/dsp/Float4.h"
#include "engine/dsp/VectorFunctions.h"
#include "engine/dsp/VectorMath.h"
#include "engine/dsp/VectorOps.h"
#include "FlangerParameterList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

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

    // Copies a buffer with NaN and infinities replaced by 0; returns the largest magnitude copied.
    float copyFinite (const float* source, float* destination, int n) noexcept
    {
        Float4 peak;
        Float4::forEachFour (n, [&] (int i, int count) {
            const Float4 x = Float4::loadFirst (source + i, count);
            const Float4 finite = Float4::keepWhere (Float4::equal (x - x, Float4()), x);
            finite.storeFirst (destination + i, count);
            peak = Float4::maximum (peak, Float4::abs (finite));
        });
        return std::max (std::max (peak[0], peak[1]), std::max (peak[2], peak[3]));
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

    // Memory below this size in a flat shelf is rounding noise of the signal it passed.
    constexpr float settledFilterMemory = 1.0e-6f;

    // Values this far below audibility (-600 dB) become exact zeros in the feedback loop and the
    // filter memories, so silence in gives silence out.
    constexpr float silenceFloor = 1.0e-30f;
}

const double FlangerDSPKernel::beatDivisionLengths[18] = {
    32.0, 16.0, 8.0, 4.0, 2.0, 1.0, 0.5, 0.375, 0.333333, 0.3125,
    0.25, 0.1875, 0.166666667, 0.125, 0.0833333, 0.0625, 0.041666667, 0.03125
};

FlangerDSPKernel::FlangerDSPKernel()
{
    auto makeBuffer = [] { return Buffer (new float[processBlockMaxLength]()); };
    for (auto* buffers : { wet, delayed, delaySeconds, feedback, envelope })
        for (int c = 0; c < 2; ++c)
            buffers[c] = makeBuffer();
    for (auto& b : lfoOutput)
        b = makeBuffer();
    for (auto& derived : phase)
        derived.values = makeBuffer();
    filterFrequency.values = makeBuffer();
    width = makeBuffer();
    zero = makeBuffer();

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
        lfo->smoothingOn = true;
        lfo->squaringOn = false;
    }

    delayLine.feedbackFilter.prepare (delayLine.channelCount, delayLine.sampleRate);

    for (auto& reader : delayLine.readers)
        reader.minimumDelay = static_cast<float> (chunkLength);

    // The filter frequency's limit follows the sample rate.
    filterFrequency.holdsConstant = false;

    // A new preparation starts from silence, as a new kernel does.
    clearSignalState();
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
    DSPKernel::reset();
    clearSignalState();
}

void FlangerDSPKernel::clearSignalState()
{
    clearWetPathMemories();
    envelopeFollower.reset();
    lfoA.reset();
    lfoB.reset();
    std::fill (std::begin (meterValues), std::end (meterValues), 0.0f);
}

const float* FlangerDSPKernel::parameterValues (int index) const noexcept
{
    return parameterBuffers[static_cast<size_t> (index)].values;
}

bool FlangerDSPKernel::isConstant (int index) const noexcept
{
    return parameterBuffers[static_cast<size_t> (index)].constant;
}

template <typename Convert>
const float* FlangerDSPKernel::derive (DerivedBuffer& derived, int index, int n, Convert&& convert)
{
    float* values = derived.values.get();
    const float* source = parameterValues (index);

    if (! isConstant (index))
    {
        convert (source, values, n);
        derived.holdsConstant = false;
        return values;
    }

    // A still parameter: one conversion, written out again only when the value or the length changes.
    if (! (derived.holdsConstant && derived.constantSource == source[0] && derived.constantLength >= n))
    {
        convert (source, values, 1);
        vectorFill (values[0], values, n);
        derived.holdsConstant = true;
        derived.constantSource = source[0];
        derived.constantLength = n;
    }
    return values;
}

template <typename Convert>
const float* FlangerDSPKernel::filterFrequencyWhileGliding (int n, Convert&& convert)
{
    // A gliding frequency gives the filter new coefficients once per stretch of its block size,
    // from the value at the stretch's first sample: only those values are converted (each the
    // same as in a conversion of the whole buffer). Gathered to the front, converted at once,
    // and spread back from the last, so no value is overwritten before it is moved.
    const auto stride = static_cast<int> (inputFilter.perSampleStretch (static_cast<uint64_t> (n)));
    const float* notes = parameterValues (FlangerParameter::inputFilterFrequency);
    float* hertz = filterFrequency.values.get();

    int count = 0;
    for (int i = 0; i < n; i += stride)
        hertz[count++] = notes[i];
    convert (hertz, hertz, count);
    for (int k = count - 1; k > 0; --k)
        hertz[k * stride] = hertz[k];

    filterFrequency.holdsConstant = false;
    return hertz;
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

    const bool wetFinite = prepareWet (n, channels);
    runLfos (n, channels);
    // With the LFO smoothing left to the delay loop, the delay times follow stretch by stretch.
    const int ready = smoothingDeferred ? std::min (delayLoopLength, n) : n;
    closeCarriedStretch (ready);
    smoothLfosUpTo (ready);
    computeDelayTimes (0, ready, channels);

    for (int c = 0; c < channels; ++c)
    {
        writeMeter (FlangerParameter::lfoAMeter, c, meterValues[c]);
        writeMeter (FlangerParameter::lfoBMeter, c, meterValues[2 + c]);
        writeMeter (FlangerParameter::envelopeMeter, c, meterValues[4 + c]);
    }

    if (wetFinite)
        runDelayLoop (n, channels);
    finishLfoSmoothing (n);

    // Output: the wet signal with its polarity, scaled by the dry/wet amount, over the dry input.
    const float* dryWet = parameterValues (FlangerParameter::dryWet);
    const float polarityFactor = static_cast<float> (polarity) * 0.01f;
    const float* const wetSignals[2] = { delayed[0].get(), delayed[1].get() };
    const float* const inputs[2] = { inputChannels[0][0], channels == 2 ? inputChannels[0][1] : nullptr };
    float* const outputs[2] = { outputChannels[0][0], channels == 2 ? outputChannels[0][1] : nullptr };
    forEachGroup (n, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
        using V = typename decltype (vectorType)::type;
        const V amount = V::loadFirst (dryWet + i, count);
        for (int c = 0; c < channels; ++c)
            ((V::loadFirst (wetSignals[c] + i, count) * polarityFactor) * amount + V::loadFirst (inputs[c] + i, count)).storeFirst (outputs[c] + i, count);
    });
}

bool FlangerDSPKernel::prepareWet (int n, int channels)
{
    using namespace FlangerParameter;

    // The envelope follows the unprocessed input (its gain is 0 dB); non-finite input samples
    // never enter the wet path. At amount 0 its output is all zeros, so only the envelope moves on.
    EnvelopeParameters envelopeParameters;
    envelopeParameters.attack = parameterValues (envelopeAttack);
    envelopeParameters.release = parameterValues (envelopeRelease);
    envelopeParameters.amount = parameterValues (envelopeAmount);
    envelopeActive = ! isZero (envelopeAmount);

    for (int c = 0; c < channels; ++c)
    {
        const float peak = copyFinite (inputChannels[0][c], wet[c].get(), n);
        envelopeFollower.processPeak (peak, envelopeActive ? envelope[c].get() : nullptr, n, c, envelopeParameters);
        meterValues[4 + c] = envelopeFollower.firstOutput() * 0.025f;
    }

    bool shaped = false;

    // A gain that holds still over the block is one factor (none at 0 dB).
    if (! isZero (FlangerParameter::inputGain))
    {
        GainParameters gainParameters;
        if (isConstant (FlangerParameter::inputGain))
            gainParameters.gain.value = parameterValues (FlangerParameter::inputGain)[0];
        else
            gainParameters.gain.buffer = parameterValues (FlangerParameter::inputGain);
        for (int c = 0; c < channels; ++c)
            inputGain.process (wet[c].get(), static_cast<uint32_t> (n), gainParameters);
        shaped = true;
    }

    // A shelf at 0 dB passes the signal as it is. Once its memory holds no more than rounding
    // noise, the memory is cleared and the filter left out until the resonance moves.
    const float* resonance = parameterValues (inputFilterResonance);
    if (isConstant (inputFilterResonance) && inputFilter.isFlatAt (resonance[0]) && inputFilter.memoryBelow (settledFilterMemory))
    {
        inputFilter.clearMemory();
    }
    else
    {
        // From the note-domain values, kept below Nyquist.
        const auto highest = static_cast<float> (sampleRate / 2.1);
        const auto toHertz = [highest] (const float* notes, float* hertz, int count) {
            vectorNoteToFrequency (notes, hertz, static_cast<uint64_t> (count));
            for (int i = 0; i < count; ++i)
            {
                // Clamped so that a NaN becomes the lowest frequency.
                const float f = 20.0f < hertz[i] ? hertz[i] : 20.0f;
                hertz[i] = f < highest ? f : highest;
            }
        };
        const float* frequency = isConstant (inputFilterFrequency) ? derive (filterFrequency, inputFilterFrequency, n, toHertz)
                                                                   : filterFrequencyWhileGliding (n, toHertz);

        // Values that hold still over the block give coefficients for the whole block at once.
        BiquadFilterParameters filterParameters;
        if (isConstant (inputFilterFrequency) && isConstant (inputFilterResonance))
        {
            filterParameters.frequency.value = frequency[0];
            filterParameters.resonance.value = resonance[0];
        }
        else
        {
            filterParameters.frequency.buffer = frequency;
            filterParameters.resonance.buffer = resonance;
        }

        const auto count = static_cast<uint64_t> (n);
        if (channels == 2)
            inputFilter.processStereo (wet[0].get(), wet[1].get(), count, filterParameters);
        else
            inputFilter.process (wet[0].get(), count, 0, filterParameters);
        inputFilter.flushTinyMemory (silenceFloor);
        shaped = true;
    }

    // A non-finite value from the gain or the filter (a huge input) must not reach the ring.
    for (int c = 0; shaped && c < channels; ++c)
    {
        if (! allFinite (wet[c].get(), n))
        {
            silenceWetPath (n, channels);
            return false;
        }
    }
    return true;
}

void FlangerDSPKernel::runLfos (int n, int channels)
{
    using namespace FlangerParameter;

    // Phase differences in cycles.
    auto toCycles = [] (const float* degrees, float* cycles, int count) { vectorMultiplyConstantAdd (degrees, 0.0027777778f, 0.0f, cycles, count); };

    LfoParameters parametersA;
    parametersA.rate = parameterValues (lfoFreeRateA);
    parametersA.offset = parameterValues (lfoOffsetA);
    parametersA.offsetHoldsStill = isConstant (lfoOffsetA);
    parametersA.phase = derive (phase[0], lfoPhaseA, n, toCycles);

    // With LFO B on the width, both channels take the same LFO B.
    LfoParameters parametersB;
    parametersB.rate = parameterValues (lfoFreeRateB);
    parametersB.offset = parameterValues (lfoOffsetB);
    parametersB.offsetHoldsStill = isConstant (lfoOffsetB);
    parametersB.phase = lfoBDestination == 2 ? zero.get() : derive (phase[1], lfoPhaseB, n, toCycles);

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

    // An LFO at depth 0 cannot change the output: what its output feeds is left out. The LFO
    // itself keeps running (phase, random steps, smoothing), so its output continues exactly as
    // if it had never been left out once its depth moves again: its smoothing's float recursion
    // could not be rebuilt exactly from a shorter history.
    lfoAActive = ! isZero (lfoDepthA);
    lfoBActive = ! isZero (lfoDepthB);

    // Where both channels of an LFO take the same values, channel 1 reads channel 0's buffer.
    for (int k = 0; k < 4; ++k)
        lfoChannel[k] = lfoOutput[k].get();

    // Each LFO keeps its own random generator, so running LFO A's channels before LFO B's draws
    // the same values as alternating between them. Mirrored channels in a block of more than one
    // delay-loop stretch leave their smoothing to the delay loop.
    smoothingDeferred = false;
    if (channels == 2)
    {
        VectorBiquadState* const smoothingA = n > delayLoopLength ? lfoA.smoothingSection (n) : nullptr;
        VectorBiquadState* const smoothingB = n > delayLoopLength ? lfoB.smoothingSection (n) : nullptr;
        const bool deferrable = smoothingA != nullptr && smoothingB != nullptr;
        if (Lfo::processStereoPair (lfoA, lfoOutput[0].get(), lfoOutput[1].get(), parametersA,
                                    lfoB, lfoOutput[2].get(), lfoOutput[3].get(), parametersB, n, false, ! deferrable))
        {
            lfoChannel[1] = lfoChannel[0];
            lfoChannel[3] = lfoChannel[2];
            if (deferrable)
            {
                vectorBiquadLanesStart (filterLanes, 2, smoothingA);
                vectorBiquadLanesStart (filterLanes, 3, smoothingB);
                smoothingDeferred = true;
                smoothedLength = 0;
            }
        }
        return;
    }

    lfoA.process (lfoOutput[0].get(), n, 0, parametersA);
    lfoB.process (lfoOutput[2].get(), n, 0, parametersB);
}

void FlangerDSPKernel::smoothLfosUpTo (int end)
{
    if (! smoothingDeferred || end <= smoothedLength)
        return;

    float* const signals[4] = { nullptr, nullptr, lfoOutput[0].get() + smoothedLength, lfoOutput[2].get() + smoothedLength };
    vectorBiquadLanesRun (filterLanes, signals, end - smoothedLength);
    smoothedLength = end;
}

void FlangerDSPKernel::finishLfoSmoothing (int n)
{
    if (! smoothingDeferred)
        return;

    // Whatever the delay loop left (all of it when the wet path was silenced).
    smoothLfosUpTo (n);
    vectorBiquadLanesFinish (filterLanes, 2);
    vectorBiquadLanesFinish (filterLanes, 3);
    smoothingDeferred = false;
}

void FlangerDSPKernel::computeDelayTimes (int offset, int n, int channels)
{
    using namespace FlangerParameter;

    // Per channel, in one pass: the modulation M (the LFOs scaled by their depths in percent and
    // the envelope), and from it the delay time DelayTime x (1 -/+ width) x (1 + M) within
    // [0, 30] ms, in seconds. LFO B goes to the time modulation, the feedback or the width.
    const float* depthA = parameterValues (lfoDepthA) + offset;
    const float* depthB = parameterValues (lfoDepthB) + offset;
    const float* feedbackValues = parameterValues (delayFeedback) + offset;
    const float* delayTimeMs = parameterValues (delayTime) + offset;

    // A source at depth or amount 0 adds nothing; its meter shows 0.
    if (offset == 0)
    {
        for (int c = 0; c < channels; ++c)
        {
            meterValues[c] = lfoAActive ? (lfoChannel[c][0] * depthA[0]) * 0.01f : 0.0f;
            meterValues[2 + c] = lfoBActive ? (lfoChannel[2 + c][0] * depthB[0]) * 0.01f : 0.0f;
        }
    }
    // The loops read copies of the members they need (see forEachGroup).
    const bool aActive = lfoAActive, bActive = lfoBActive, envelopeOn = envelopeActive;
    const int destinationB = lfoBDestination;

    // LFO B of a channel in percent, for either vector width.
    auto scaledB = [] (auto vectorType, bool active, const float* b, const float* depth, int i, int count) KOVRIN_INLINE_LAMBDA {
        using V = typename decltype (vectorType)::type;
        return active ? (V::loadFirst (b + i, count) * V::loadFirst (depth + i, count)) * V::broadcast (0.01f) : V();
    };

    // Only channel 0's LFO B drives the width.
    const float* widthValues = parameterValues (FlangerParameter::width) + offset;
    if (destinationB == 2)
    {
        float* modulatedWidth = width.get() + offset;
        const float* b = lfoChannel[2] + offset;
        forEachGroup (n, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
            using V = typename decltype (vectorType)::type;
            V::limit (scaledB (vectorType, bActive, b, depthB, i, count) + V::loadFirst (widthValues + i, count), V::broadcast (-1.0f), V::broadcast (1.0f)).storeFirst (modulatedWidth + i, count);
        });
        widthValues = modulatedWidth;
    }

    // Both channels in one pass.
    const float* const lfoAOf[2] = { lfoChannel[0] + offset, lfoChannel[1] + offset };
    const float* const lfoBOf[2] = { lfoChannel[2] + offset, lfoChannel[3] + offset };
    const float* const envelopeOf[2] = { envelope[0].get() + offset, envelope[1].get() + offset };
    float* const secondsOf[2] = { delaySeconds[0].get() + offset, delaySeconds[1].get() + offset };
    float* const feedbackOf[2] = { feedback[0].get() + offset, feedback[1].get() + offset };
    forEachGroup (n, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
        using V = typename decltype (vectorType)::type;
        const V time = V::loadFirst (delayTimeMs + i, count);
        const V widthNow = V::loadFirst (widthValues + i, count);
        for (int c = 0; c < channels; ++c)
        {
            V modulation;
            if (aActive)
                modulation = (V::loadFirst (lfoAOf[c] + i, count) * V::loadFirst (depthA + i, count)) * V::broadcast (0.01f);
            if (destinationB == 0 && bActive)
                modulation = modulation + scaledB (vectorType, bActive, lfoBOf[c], depthB, i, count);
            else if (destinationB == 1)
                V::limit (scaledB (vectorType, bActive, lfoBOf[c], depthB, i, count) + V::loadFirst (feedbackValues + i, count), V::broadcast (-0.99f), V::broadcast (0.99f)).storeFirst (feedbackOf[c] + i, count);
            if (envelopeOn)
                modulation = modulation + V::loadFirst (envelopeOf[c] + i, count) * 0.025f;

            const V base = time * (widthNow * static_cast<float> (2 * c - 1) + 0.0f) + time;
            V ms = base * modulation + base;
            ms = V::keepWhere (V::lessThan (V(), ms), ms); // a NaN becomes 0
            ms = V::minimum (ms, V::broadcast (maximumDelayMs));
            (ms * 0.001f + 0.0f).storeFirst (secondsOf[c] + i, count);
        }
    });
}

void FlangerDSPKernel::runDelayLoop (int n, int channels)
{
    // The loop closes its feedback path after every stretch of delayLoopLength samples. The reader
    // trails the writer by at least 64 + 4 samples, so no read of a stretch can reach a sample the
    // same stretch writes: the result is the same as with any shorter stretch.
    static_assert (delayLoopLength <= DelayLine::fixedDistance, "a stretch must not read what it writes");

    const float* feedbackValues[2];
    for (int c = 0; c < channels; ++c)
        feedbackValues[c] = lfoBDestination == 1 ? feedback[c].get() : parameterValues (FlangerParameter::delayFeedback);

    // Lanes of the delayed signal found not finite, as all-ones bit patterns (NaNs to allFinite).
    alignas (32) float notFinite[8] = {};
    for (int offset = 0; offset < n; offset += delayLoopLength)
    {
        const int length = std::min (delayLoopLength, n - offset);

        for (int c = 0; c < channels; ++c)
            delayLine.read (delayLine.readers[static_cast<size_t> (c)], delaySeconds[c].get() + offset, delayed[c].get() + offset,
                            delayLine.rings[static_cast<size_t> (c)], length);

        // What the feedback path works on, copied from the delayed signal, which goes to the output.
        const float* const readBack[2] = { delayed[0].get() + offset, channels == 2 ? delayed[1].get() + offset : nullptr };
        float* const chunks[2] = { feedbackChunk[0], feedbackChunk[1] };
        float* const flags = notFinite;
        forEachGroup (length, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
            using V = typename decltype (vectorType)::type;
            V seen = V::load (flags);
            for (int c = 0; c < channels; ++c)
            {
                const V x = V::loadFirst (readBack[c] + i, count);
                x.storeFirst (chunks[c] + i, count);
                seen = V::either (seen, V::notEqual (x - x, V()));
            }
            seen.store (flags);
        });

        // High pass of both channels' fed-back signals, then saturation, the feedback factor and
        // the new input in one pass. The ring holds no values below 1e-30 (see below); the high
        // pass's memory, decaying on silence, is held to the same floor. With the LFO smoothing
        // deferred, the next stretch's smoothing runs beside the high pass when it is as long.
        const int next = offset + length;
        const int nextLength = std::min (delayLoopLength, n - next);
        const float* const feedbackFrom[2] = { feedbackValues[0] + offset, channels == 2 ? feedbackValues[1] + offset : nullptr };
        const float* const inputFrom[2] = { wet[0].get() + offset, channels == 2 ? wet[1].get() + offset : nullptr };

        // The last stretch of a block whose smoothing ran in the delay loop is left open for the
        // next block's first smoothing. (In a block of one stretch the two recursions cost less
        // apart than the lanes' set-up.)
        if (nextLength == 0 && smoothingDeferred && channels == 2 && length >= 3)
        {
            float* const feedbackTo[2] = { carriedFeedback[0], carriedFeedback[1] };
            float* const inputTo[2] = { carriedInput[0], carriedInput[1] };
            forEachGroup (length, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
                using V = typename decltype (vectorType)::type;
                for (int c = 0; c < 2; ++c)
                {
                    V::loadFirst (feedbackFrom[c] + i, count).storeFirst (feedbackTo[c] + i, count);
                    V::loadFirst (inputFrom[c] + i, count).storeFirst (inputTo[c] + i, count);
                }
            });
            carriedLength = length;
            break;
        }

        const bool besideSmoothing = smoothingDeferred && nextLength == length && channels == 2 && highPassBesideSmoothing (next, length);
        if (! besideSmoothing)
        {
            delayLine.highPass (feedbackChunk[0], channels == 2 ? feedbackChunk[1] : nullptr, length);
            smoothLfosUpTo (next + nextLength);
        }
        delayLine.feedbackFilter.flushTinyMemory (silenceFloor);
        closeFeedbackPath (length, channels, feedbackFrom, inputFrom);

        if (smoothingDeferred && nextLength > 0)
            computeDelayTimes (next, nextLength, channels);
    }

    if (! allFinite (notFinite, 8))
        silenceWetPath (n, channels);
}

void FlangerDSPKernel::closeFeedbackPath (int length, int channels, const float* const* feedbackValues, const float* const* input)
{
    // Both channels in one pass: their saturations' serial arithmetic overlaps.
    float* const chunks[2] = { feedbackChunk[0], feedbackChunk[1] };
    const float* const factors[2] = { feedbackValues[0], channels == 2 ? feedbackValues[1] : nullptr };
    const float* const inputs[2] = { input[0], channels == 2 ? input[1] : nullptr };
    forEachGroup (length, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
        using V = typename decltype (vectorType)::type;
        for (int c = 0; c < channels; ++c)
        {
            float* x = chunks[c] + i;
            const V y = VectorMath::tanh (V::loadFirst (x, count)) * V::loadFirst (factors[c] + i, count)
                      + V::loadFirst (inputs[c] + i, count);
            // Near the smallest normal floats the flushed rounding errors of the filters,
            // amplified by a high feedback, would keep a faint noise circulating for good.
            // Values this far below audibility (-600 dB) become exact zeros before they enter
            // the ring, so silence in gives silence out.
            V::select (V::lessThan (V::abs (y), V::broadcast (silenceFloor)), V(), y).storeFirst (x, count);
        }
    });
    for (int c = 0; c < channels; ++c)
        delayLine.write (feedbackChunk[c], length, c);
}

bool FlangerDSPKernel::highPassBesideSmoothing (int from, int length)
{
    VectorBiquadState* const left = delayLine.highPassSection (0, length);
    VectorBiquadState* const right = delayLine.highPassSection (1, length);
    if (left == nullptr || right == nullptr)
        return false;

    vectorBiquadLanesStart (filterLanes, 0, left);
    vectorBiquadLanesStart (filterLanes, 1, right);
    float* const signals[4] = { feedbackChunk[0], feedbackChunk[1], lfoOutput[0].get() + from, lfoOutput[2].get() + from };
    vectorBiquadLanesRun (filterLanes, signals, length);
    vectorBiquadLanesFinish (filterLanes, 0);
    vectorBiquadLanesFinish (filterLanes, 1);
    smoothedLength = from + length;
    return true;
}

void FlangerDSPKernel::closeCarriedStretch (int firstLength)
{
    const int length = carriedLength;
    if (length == 0)
        return;
    carriedLength = 0;

    const bool besideSmoothing = smoothingDeferred && smoothedLength == 0 && firstLength == length && highPassBesideSmoothing (0, length);
    if (! besideSmoothing)
        delayLine.highPass (feedbackChunk[0], feedbackChunk[1], length);
    delayLine.feedbackFilter.flushTinyMemory (silenceFloor);

    const float* const feedbackValues[2] = { carriedFeedback[0], carriedFeedback[1] };
    const float* const input[2] = { carriedInput[0], carriedInput[1] };
    closeFeedbackPath (length, 2, feedbackValues, input);
}

KOVRIN_NOINLINE void FlangerDSPKernel::silenceWetPath (int n, int channels)
{
    // This block is dry only, and the memories that held the non-finite values are cleared
    // without allocating; a stretch left open by the previous block goes with them. A cold path,
    // kept out of process().
    for (int c = 0; c < channels; ++c)
        std::fill (delayed[c].get(), delayed[c].get() + n, 0.0f);
    clearWetPathMemories();
}

void FlangerDSPKernel::clearWetPathMemories()
{
    carriedLength = 0;
    delayLine.reset();
    delayLine.feedbackFilter.clearMemory();
    inputFilter.clearMemory();
}
