#include "Lfo.h"

#include "FloatSteps.h"
#include "VectorMath.h"
#include "VectorOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr float twoPi = 6.2831855f;
    constexpr float halfPi = 1.5707964f;
    constexpr float maximumFreeRate = 40.0f;

    // The free-running shapes of a ramp position x in [0, 1), for either vector width.
    template <int shape, typename V>
    KOVRIN_INLINE_ALWAYS V freeShape (V x)
    {
        if constexpr (shape == Lfo::sine)
            return VectorMath::sin (x * twoPi + V::broadcast (-halfPi));
        else if constexpr (shape == Lfo::triangle)
            return V::minimum (x * -1.0f + 1.0f, x) * 4.0f + V::broadcast (-1.0f);
        else if constexpr (shape == Lfo::saw)
            return x * 2.0f + V::broadcast (-1.0f);
        else if constexpr (shape == Lfo::inverseSaw)
            return x * -2.0f + 1.0f;
        else
            return V::select (V::greaterThan (x, V::broadcast (0.5f)), V::broadcast (-1.0f), V::broadcast (1.0f));
    }

    // The synced shapes of a position c in beats within the period, for either vector width.
    template <int shape, typename V>
    KOVRIN_INLINE_ALWAYS V syncedShape (V c, float period, float inversePeriod)
    {
        if constexpr (shape == Lfo::sine)
            return VectorMath::sin (c * (inversePeriod * twoPi) + 0.0f);
        else if constexpr (shape == Lfo::triangle)
        {
            const V one = V::broadcast (1.0f);
            V x = c * inversePeriod + 0.25f;
            x = V::select (V::lessThan (x, one), x, x - one);
            x = V::select (V::greaterThan (x, V::broadcast (0.5f)), one - x, x);
            return x * 4.0f - 1.0f;
        }
        else if constexpr (shape == Lfo::saw)
            return c * (inversePeriod * 2.0f) + V::broadcast (-1.0f);
        else if constexpr (shape == Lfo::inverseSaw)
            return c * (-inversePeriod * 2.0f) + 1.0f;
        else
            return V::select (V::greaterThan (c, V::broadcast (period * 0.5f)), V::broadcast (-1.0f), V::broadcast (1.0f));
    }

    // The musical position in beats of a sample at a position, with the channel's lag and the
    // offset (in percent of the period) applied.
    template <typename V>
    KOVRIN_INLINE_ALWAYS V laggedPosition (V position, float lag, V offset, float offsetScale)
    {
        const V v = position + lag;
        return v + offsetScale * offset;
    }

    // The whole periods before a position t; positions before the song start wrap like those after
    // it. Positions too far from the start for a float to count their periods count none.
    template <typename V>
    KOVRIN_INLINE_ALWAYS V wholePeriods (V t, float inversePeriod)
    {
        const V cycles = t * inversePeriod;
        const V bounded = V::keepWhere (V::lessThan (V::abs (cycles), V::broadcast (8388608.0f)), cycles);
        const V whole = bounded.truncated();
        return whole - V::keepWhere (V::greaterThan (whole, bounded), V::broadcast (1.0f));
    }

    // Calls body with the shape as a compile-time constant (random steps excluded).
    template <typename Body>
    void withShape (int shape, Body&& body)
    {
        switch (shape)
        {
            case Lfo::triangle: body (std::integral_constant<int, Lfo::triangle>()); break;
            case Lfo::saw: body (std::integral_constant<int, Lfo::saw>()); break;
            case Lfo::inverseSaw: body (std::integral_constant<int, Lfo::inverseSaw>()); break;
            case Lfo::square: body (std::integral_constant<int, Lfo::square>()); break;
            case Lfo::sine:
            default: body (std::integral_constant<int, Lfo::sine>()); break;
        }
    }
}

Lfo::Lfo (uint32_t seed)
    : channel0Ramp (new float[processBlockMaxLength]()),
      depthFactors (new float[processBlockMaxLength]()),
      scratch (new float[processBlockMaxLength]()),
      randomSeed (seed),
      random (seed)
{
}

void Lfo::prepare (int numChannels, double newSampleRate)
{
    ProcessBlock::prepare (numChannels, newSampleRate);
    smoothingFilter.prepare (numChannels, newSampleRate);
    smoothingFilter.blockSize = processBlockMaxLength;
    reset();
}

void Lfo::reset()
{
    phase = 0.0f;
    randomTimer = randomTimerStart;
    freeRandom[0] = freeRandom[1] = 0.0f;
    stepFlags[0] = stepFlags[1] = 0;
    syncedRandom[0] = syncedRandom[1] = 0.0f;
    random.seed (randomSeed);

    smoothingFilter.clearMemory();
    memoriesMirrored = true; // both memories are zeros
    secondMemoryBehind = false;
}

float Lfo::nextRandom() noexcept
{
    const float unit = static_cast<float> (random.next()) / static_cast<float> (RandomGenerator::maximum);
    return static_cast<float> (static_cast<double> (unit) * 2.0 - 1.0);
}

BiquadFilterParameters Lfo::smoothingParameters() const noexcept
{
    BiquadFilterParameters smoothing;
    smoothing.frequency.value = 100.0f;
    smoothing.resonance.value = -3.0f;
    return smoothing;
}

//==============================================================================
void Lfo::process (float* output, int numSamples, int channel, const LfoParameters& parameters)
{
    const int n = std::min (numSamples, processBlockMaxLength);
    if (n <= 0 || channel < 0 || channel > 1)
        return;
    catchUpSecondMemory();

    if (channel == 0)
    {
        current = begin (n, parameters);
        render (current, output, nullptr, parameters);
    }
    else
    {
        // The other channel follows the settings of this call, and in free-running mode the
        // ramp channel 0 began.
        Block block = synced == 1 && transportPlaying ? describe (n, parameters) : current;
        block.length = n;
        block.shape = shape;
        render (block, nullptr, output, parameters);
    }

    applyDepth (output, n, parameters);
    if (smoothingOn)
        smoothingFilter.process (output, static_cast<uint64_t> (n), static_cast<uint64_t> (channel), smoothingParameters());
    memoriesMirrored = false; // the channels' memories are compared when it matters again
}

void Lfo::processStereo (float* left, float* right, int numSamples, const LfoParameters& parameters)
{
    const int n = std::min (numSamples, processBlockMaxLength);
    if (n <= 0)
        return;
    catchUpSecondMemory();

    current = begin (n, parameters);
    render (current, left, right, parameters);
    applyDepth (left, n, parameters);
    applyDepth (right, n, parameters);
    smoothStereo (left, right, n);
    memoriesMirrored = false; // the channels' memories are compared when it matters again
}

bool Lfo::processStereoPair (Lfo& first, float* firstLeft, float* firstRight, const LfoParameters& firstParameters,
                            Lfo& second, float* secondLeft, float* secondRight, const LfoParameters& secondParameters,
                            int numSamples, bool copyMirrored, bool smoothMirrored)
{
    const int n = std::min (numSamples, processBlockMaxLength);
    if (n <= 0)
        return false;

    first.current = first.begin (n, firstParameters);
    second.current = second.begin (n, secondParameters);

    // Both LFOs with mirrored channels: their first channels side by side; the second channels
    // take copies or are left to the caller.
    if (first.mirroredChannels (first.current) && second.mirroredChannels (second.current) && firstParameters.depth == nullptr
        && secondParameters.depth == nullptr)
    {
        first.render (first.current, firstLeft, nullptr, firstParameters);
        second.render (second.current, secondLeft, nullptr, secondParameters);
        if (smoothMirrored)
            BiquadFilter::processFirstChannels (first.smoothingFilter, firstLeft, second.smoothingFilter, secondLeft, static_cast<uint64_t> (n),
                                                first.smoothingParameters());
        first.mirrorFirstChannel (firstLeft, firstRight, n, copyMirrored);
        second.mirrorFirstChannel (secondLeft, secondRight, n, copyMirrored);
        return true;
    }

    // The channels' memories are compared when it matters again.
    first.catchUpSecondMemory();
    second.catchUpSecondMemory();
    first.memoriesMirrored = second.memoriesMirrored = false;
    first.render (first.current, firstLeft, firstRight, firstParameters);
    first.applyDepth (firstLeft, n, firstParameters);
    first.applyDepth (firstRight, n, firstParameters);
    second.render (second.current, secondLeft, secondRight, secondParameters);
    second.applyDepth (secondLeft, n, secondParameters);
    second.applyDepth (secondRight, n, secondParameters);

    const bool bothStereo = first.smoothingFilter.states.size() >= 2 && second.smoothingFilter.states.size() >= 2;
    if (first.smoothingOn && second.smoothingOn && bothStereo)
    {
        BiquadFilter::processStereoPair (first.smoothingFilter, firstLeft, firstRight, second.smoothingFilter, secondLeft, secondRight,
                                         static_cast<uint64_t> (n), first.smoothingParameters());
        return false;
    }

    first.smoothStereo (firstLeft, firstRight, n);
    second.smoothStereo (secondLeft, secondRight, n);
    return false;
}

VectorBiquadState* Lfo::smoothingSection (int numSamples)
{
    return smoothingFilter.sectionFor (0, static_cast<uint64_t> (std::max (numSamples, 0)), smoothingParameters());
}

bool Lfo::mirroredChannels (const Block& block)
{
    if (! smoothingOn || smoothingFilter.states.size() < 2)
        return false;

    // Synced without a phase difference both channels read the same positions (random steps
    // excepted: each channel steps on its own).
    const bool sameShape = block.synced && block.shape != randomSteps && block.phaseDifference == 0.0f;
    if (! sameShape)
    {
        memoriesMirrored = false;
        return false;
    }

    if (! memoriesMirrored && secondMemoryBehind)
        memoriesMirrored = true; // channel 1's memory is channel 0's, not yet copied
    if (! memoriesMirrored)
    {
        float memories[2][2];
        smoothingFilter.readMemory (0, memories[0]);
        smoothingFilter.readMemory (1, memories[1]);
        memoriesMirrored = std::memcmp (memories[0], memories[1], sizeof memories[0]) == 0;
    }
    return memoriesMirrored;
}

void Lfo::mirrorFirstChannel (float* left, float* right, int n, bool copyOutput)
{
    if (copyOutput)
        std::memcpy (right, left, sizeof (float) * static_cast<size_t> (n));
    secondMemoryBehind = true;
}

void Lfo::catchUpSecondMemory()
{
    if (! secondMemoryBehind)
        return;

    float memory[2];
    smoothingFilter.readMemory (0, memory);
    smoothingFilter.writeMemory (1, memory);
    secondMemoryBehind = false;
}

void Lfo::smoothStereo (float* left, float* right, int n)
{
    if (! smoothingOn)
        return;

    if (smoothingFilter.states.size() >= 2)
        smoothingFilter.processStereo (left, right, static_cast<uint64_t> (n), smoothingParameters());
    else if (! smoothingFilter.states.empty())
        // Prepared for one channel: only that channel has smoothing memory.
        smoothingFilter.process (left, static_cast<uint64_t> (n), 0, smoothingParameters());
}

void Lfo::applyDepth (float* output, int n, const LfoParameters& parameters)
{
    if (parameters.depth == nullptr || output == nullptr)
        return; // every factor is 1: the output stays as it is

    float* factors = depthFactors.get();
    vectorMultiplyConstantAdd (parameters.depth, 0.01f, 0.0f, factors, n);
    if (squaringOn)
        vectorSquareInPlace (factors, n);
    vectorMultiply (output, factors, output, n);
}

//==============================================================================
Lfo::Block Lfo::describe (int n, const LfoParameters& parameters) const noexcept
{
    Block block;
    block.length = n;
    block.shape = shape;
    block.phaseDifference = parameters.phase != nullptr ? parameters.phase[0] : 0.0f;
    block.synced = synced == 1 && transportPlaying;
    block.randomValues[0] = freeRandom[0];
    block.randomValues[1] = freeRandom[1];

    if (block.synced)
    {
        block.beatsPerSample = (1.0 / sampleRate) * 1.0 / static_cast<double> (60.0f / tempo);
        float period = divisionLength * beatsPerWholeNote;
        if (shape == randomSteps)
            period *= 0.5f;
        block.period = period;
        block.position = transportPosition;
    }

    return block;
}

Lfo::Block Lfo::begin (int n, const LfoParameters& parameters)
{
    Block block = describe (n, parameters);
    if (block.synced)
        return block; // synced mode leaves the free-running state alone

    float periodMs;
    if (synced == 1)
    {
        periodMs = (60.0f / tempo) * 1000.0f * divisionLength * beatsPerWholeNote;
    }
    else
    {
        float rate = parameters.rate != nullptr ? parameters.rate[0] : minimumFreeRate;
        rate = minimumFreeRate < rate ? rate : minimumFreeRate; // a NaN rate runs at the minimum
        rate = rate < maximumFreeRate ? rate : maximumFreeRate;
        periodMs = (1.0f / rate) * 1000.0f;
    }

    if (randomTimerOn)
        stepFreeRandom (n, parameters.phase != nullptr, block.phaseDifference, periodMs);
    block.randomValues[0] = freeRandom[0];
    block.randomValues[1] = freeRandom[1];

    const double frequency = periodMs > 0.0f ? 1.0 / (static_cast<double> (periodMs) * 0.001) : 0.0;
    auto increment = static_cast<float> (frequency / sampleRate);
    if (! std::isfinite (increment))
        increment = 0.0f;
    block.startPhase = phase;
    block.increment = increment;

    // The next block starts where this block's ramp (as rendered) leaves off.
    const float last = VectorMath::fraction (Float4::broadcast (static_cast<float> (n - 1) * increment + phase))[0];
    const float next = increment + last;
    phase = next - std::floor (next);
    phase = phase < 1.0f ? phase : 0.0f;
    if (! std::isfinite (phase))
        phase = 0.0f;

    return block;
}

void Lfo::stepFreeRandom (int n, bool hasPhase, float d, float periodMs)
{
    const auto dt = static_cast<float> (1000.0 / sampleRate);
    const double halfPeriod = static_cast<double> (periodMs) * 0.5;
    // The float timer reaches halfPeriod, compared in double precision, exactly when it reaches this.
    const float halfReached = FloatSteps::smallestFloatAtLeast (halfPeriod);
    const float lagReached = periodMs * std::fabs (d);
    float& left = freeRandom[0];
    float& right = freeRandom[1];

    for (int i = 0; i < n;)
    {
        // Between steps the timer only grows: the samples before it reaches the first value at
        // which a check below can act change nothing else.
        float quietBelow = halfReached;
        if (hasPhase && left != right)
            quietBelow = d == 0.0f ? -std::numeric_limits<float>::infinity() : std::min (quietBelow, lagReached);
        i += FloatSteps::addWhileBelow (randomTimer, dt, quietBelow, n - i);
        if (i >= n)
            break;

        randomTimer += dt;
        ++i;

        if (hasPhase && d == 0.0f && left != right)
        {
            left = right = nextRandom();
            continue;
        }

        if (! hasPhase)
        {
            if (static_cast<double> (randomTimer) >= halfPeriod)
            {
                left = right = nextRandom();
                randomTimer = static_cast<float> (randomTimer - halfPeriod);
            }
            continue;
        }

        if (d > 0.0f)
        {
            if (randomTimer >= periodMs * d && left != right)
                right = left;
            if (static_cast<double> (randomTimer) >= halfPeriod)
            {
                left = nextRandom();
                randomTimer = static_cast<float> (randomTimer - halfPeriod);
            }
        }
        else
        {
            if (randomTimer >= lagReached && left != right)
                left = right;
            if (static_cast<double> (randomTimer) >= halfPeriod)
            {
                right = nextRandom();
                randomTimer = static_cast<float> (randomTimer - halfPeriod);
            }
        }
    }
}

//==============================================================================
void Lfo::render (const Block& block, float* left, float* right, const LfoParameters& parameters)
{
    if (block.synced)
        renderSynced (block, left, right, parameters.offset, parameters.offsetHoldsStill);
    else
        renderFree (block, left, right, parameters.phase);
}

void Lfo::renderFree (const Block& block, float* left, float* right, const float* phaseValues)
{
    const int n = block.length;

    if (block.shape == randomSteps)
    {
        // The whole block holds the values the random steps reached.
        if (left != nullptr)
            vectorFill (block.randomValues[0], left, n);
        if (right != nullptr)
            vectorFill (block.randomValues[1], right, n);
        return;
    }

    // The channel that lags is moved back by its share of the cycle: channel 1 when d >= 0,
    // channel 0 when it is negative.
    const float d = block.phaseDifference;
    const bool shiftLeft = phaseValues != nullptr && d < 0.0f;
    const bool shiftRight = phaseValues != nullptr && d >= 0.0f;
    const float increment = block.increment;
    const float start = block.startPhase;

    withShape (block.shape, [&] (auto shapeConstant) {
        constexpr int shapeCode = decltype (shapeConstant)::value;
        forEachGroup (n, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
            using V = typename decltype (vectorType)::type;
            const V index = V::ramp() + static_cast<float> (i);
            const V ramp = VectorMath::fraction (index * V::broadcast (increment) + V::broadcast (start));
            const V one = V::broadcast (1.0f);
            if (left != nullptr)
            {
                const V x = shiftLeft ? VectorMath::fraction (ramp + V::loadFirst (phaseValues + i, count) + one) : ramp;
                freeShape<shapeCode> (x).storeFirst (left + i, count);
            }
            if (right != nullptr)
            {
                const V x = shiftRight ? VectorMath::fraction (ramp - V::loadFirst (phaseValues + i, count) + one) : ramp;
                freeShape<shapeCode> (x).storeFirst (right + i, count);
            }
        });
    });
}

void Lfo::renderSynced (const Block& block, float* left, float* right, const float* offsetValues, bool offsetHoldsStill)
{
    // Synced mode reads only the first phase value (the block's d).
    const int n = block.length;
    const float period = block.period;
    const float d = block.phaseDifference;
    const float offsetScale = period / 100.0f;
    const float inversePeriod = 1.0f / period;

    // The musical position of every sample, the same for both channels (in double precision,
    // from the block's position as a float); left out while random steps hold.
    float* positions = channel0Ramp.get();
    const auto start = static_cast<double> (static_cast<float> (block.position));
    bool positionsReady = false;
    auto preparePositions = [&] {
        if (! positionsReady)
            Float4::forEachFour (n, [&] (int i, int count) { Float4::doubleRamp (start, block.beatsPerSample, i).storeFirst (positions + i, count); });
        positionsReady = true;
    };

    // The lagging channel is moved back by its share of the period.
    float lags[2] = { 0.0f, 0.0f };
    if (d >= 0.0f)
        lags[1] = -period * d;
    else if (d < 0.0f)
        lags[0] = period * d;

    for (int channel = 0; channel < 2; ++channel)
    {
        float* output = channel == 0 ? left : right;
        if (output == nullptr)
            continue;

        // Without a phase difference both channels take the same values.
        const float lag = lags[channel];
        if (channel == 1 && left != nullptr && lag == lags[0] && block.shape != randomSteps)
        {
            std::memcpy (right, left, sizeof (float) * static_cast<size_t> (n));
            continue;
        }

        if (block.shape == randomSteps && holdsSyncedRandom (block, lag, offsetValues, offsetHoldsStill, output, channel))
            continue;

        // C: the position within the period. The positions first, then the shape from them: each
        // pass's dependent chain is half as long, so the processor overlaps more groups.
        preparePositions();
        float* cycle = scratch.get();
        forEachGroup (n, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
            using V = typename decltype (vectorType)::type;
            const V offset = offsetValues != nullptr ? V::loadFirst (offsetValues + i, count) : V();
            const V t = laggedPosition (V::loadFirst (positions + i, count), lag, offset, offsetScale);
            V c = t - period * wholePeriods (t, inversePeriod);
            const V periods = V::broadcast (period);
            c = V::select (V::lessThan (c, periods), c, c - periods);
            V::keepWhere (V::greaterOrEqual (c, V()), c).storeFirst (cycle + i, count);
        });
        if (block.shape == randomSteps)
        {
            renderSyncedRandom (block, cycle, output, channel);
            continue;
        }

        withShape (block.shape, [&] (auto shapeConstant) {
            constexpr int shapeCode = decltype (shapeConstant)::value;
            forEachGroup (n, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
                using V = typename decltype (vectorType)::type;
                syncedShape<shapeCode> (V::loadFirst (cycle + i, count), period, inversePeriod).storeFirst (output + i, count);
            });
        });
    }
}

bool Lfo::holdsSyncedRandom (const Block& block, float lag, const float* offsetValues, bool offsetHoldsStill, float* output, int channel)
{
    // With the lag and the offset fixed over the block and the host moving forward, a sample's
    // position within the period grows from sample to sample as long as the samples stay in one
    // period. If the first and last samples lie in one period, the samples between lie there too,
    // above half the period from some sample on: a new step could only begin at the first sample.
    // Otherwise the whole block holds the value, and only the first and last positions are needed.
    const float period = block.period;
    if (! (block.beatsPerSample >= 0.0) || ! (period > 0.0f) || (offsetValues != nullptr && ! offsetHoldsStill))
        return false;

    const int n = block.length;
    const auto start = static_cast<double> (static_cast<float> (block.position));
    const float first = Float4::doubleRamp (start, block.beatsPerSample, 0)[0];
    const float last = Float4::doubleRamp (start, block.beatsPerSample, n - 1)[0];
    const Float4 offset = Float4::broadcast (offsetValues != nullptr ? offsetValues[0] : 0.0f);
    const Float4 t = laggedPosition (Float4 (first, last, first, last), lag, offset, period / 100.0f);
    const float inversePeriod = 1.0f / period;
    const Float4 cycles = t * inversePeriod;
    const Float4 whole = wholePeriods (t, inversePeriod);
    const Float4 c = t - period * whole;

    const bool counted = std::fabs (cycles[0]) < 8388608.0f && std::fabs (cycles[1]) < 8388608.0f;
    if (! counted || whole[0] != whole[1] || ! (c[0] >= 0.0f) || ! (c[1] < period))
        return false;

    const float half = period * 0.5f;
    const bool firstAbove = c[0] > half;
    if (! firstAbove && stepFlags[channel] != 0)
        return false; // a step begins at the first sample

    vectorFill (syncedRandom[channel], output, n);
    stepFlags[channel] = c[1] > half ? 1 : 0;
    return true;
}

void Lfo::renderSyncedRandom (const Block& block, const float* cycle, float* output, int channel)
{
    // A new value at the start of each halved period; the lagging channel takes over the leading
    // channel's value when its own step comes. A step begins at the first sample at or below half
    // the period after one above it, so the step flag after a sample is whether it lay above.
    const float half = block.period * 0.5f;
    const int other = 1 - channel;
    const bool draws = channelCount < 2 || (block.phaseDifference >= 0.0f) == (channel == 0);
    const Float4 halves = Float4::broadcast (half);

    Float4::forEachFour (block.length, [&] (int i, int count) {
        // Four samples without a new step hold the value, which is what nearly every group does.
        const int above = Float4::bits (Float4::greaterThan (Float4::loadFirst (cycle + i, count), halves)) & ((1 << count) - 1);
        const int before = ((above << 1) | (stepFlags[channel] != 0 ? 1 : 0)) & ((1 << count) - 1);
        if ((before & ~above) == 0)
        {
            Float4::broadcast (syncedRandom[channel]).storeFirst (output + i, count);
            stepFlags[channel] = (above >> (count - 1)) & 1;
            return;
        }

        for (int k = i; k < i + count; ++k)
        {
            if (cycle[k] > half)
            {
                stepFlags[channel] = 1;
            }
            else if (stepFlags[channel] != 0)
            {
                stepFlags[channel] = 0;
                syncedRandom[channel] = draws ? nextRandom() : syncedRandom[other];
            }
            output[k] = syncedRandom[channel];
        }
    });
}
