/*
 * Produces per-sample LFO values for up to two channels. In free mode, channel 0 builds a phase
 * ramp in channel0Ramp and advances the stored phase, and channel 1 reuses that ramp, so channel 0
 * must run first in each block. In synced mode, which applies only while the transport plays, each
 * sample's cycle position comes from transportPosition, tempo and the division. generate applies
 * the shape and then the depth, after which an optional low-pass smoothing filter runs per
 * channel, for a stereo pair, or across two LFOs at once. Random steps are drawn from the
 * clock-seeded generator.
 */
#include "Lfo.h"

#include "VectorFunctions.h"
#include "VectorOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr float twoPi = 6.2831855f;
    constexpr float halfPi = 1.5707964f;
    // Upper clamp for the free rate in Hz.
    constexpr float maximumFreeRate = 40.0f;
}

// Zero-filled buffers of processBlockMaxLength floats. Every entry point caps n to that length.
Lfo::Lfo()
    : channel0Ramp (new float[processBlockMaxLength]()),
      depthFactors (new float[processBlockMaxLength]()),
      scratch (new float[processBlockMaxLength]())
{
}

void Lfo::prepare (int numChannels, double newSampleRate)
{
    ProcessBlock::prepare (numChannels, newSampleRate);
    reset();
    smoothingFilter.prepare (numChannels, newSampleRate);
    // Smoothing memory is sized by the channel count given here, which the stereo paths check
    // before using two states.
    smoothingFilter.blockSize = processBlockMaxLength;
    random.seedFromClock();
}

float Lfo::nextRandom() noexcept
{
    // Maps next() from [0, maximum] onto [-1, 1]. A draw of maximum / 2 gives 0.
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

void Lfo::process (float* output, int numSamples, int channel, const LfoParameters& parameters)
{
    const int n = std::min (numSamples, processBlockMaxLength);
    // Only channels 0 and 1 exist in the two-entry step, random and smoothing state.
    if (n <= 0 || channel < 0 || channel > 1)
        return;

    generate (output, n, channel, parameters);

    if (smoothingOn)
        smoothingFilter.process (output, static_cast<uint64_t> (n), static_cast<uint64_t> (channel), smoothingParameters());
}

void Lfo::processStereo (float* left, float* right, int numSamples, const LfoParameters& parameters)
{
    const int n = std::min (numSamples, processBlockMaxLength);
    if (n <= 0)
        return;

    // Left is generated as channel 0 before right, as the shared ramp requires.
    generate (left, n, 0, parameters);
    generate (right, n, 1, parameters);
    smoothStereo (left, right, n);
}

void Lfo::processStereoPair (Lfo& first, float* firstLeft, float* firstRight, const LfoParameters& firstParameters,
                             Lfo& second, float* secondLeft, float* secondRight, const LfoParameters& secondParameters,
                             int numSamples)
{
    const int n = std::min (numSamples, processBlockMaxLength);
    if (n <= 0)
        return;

    first.generate (firstLeft, n, 0, firstParameters);
    first.generate (firstRight, n, 1, firstParameters);
    second.generate (secondLeft, n, 0, secondParameters);
    second.generate (secondRight, n, 1, secondParameters);

    // The joint pass needs two smoothing states in each filter; otherwise each LFO smooths on its
    // own below.
    const bool bothStereo = first.smoothingFilter.states.size() >= 2 && second.smoothingFilter.states.size() >= 2;
    if (first.smoothingOn && second.smoothingOn && bothStereo)
    {
        // first's smoothing parameters serve both filters; smoothingParameters returns the same
        // fixed values for every LFO.
        BiquadFilter::processStereoPair (first.smoothingFilter, firstLeft, firstRight, second.smoothingFilter, secondLeft, secondRight,
                                         static_cast<uint64_t> (n), first.smoothingParameters());
        return;
    }

    first.smoothStereo (firstLeft, firstRight, n);
    second.smoothStereo (secondLeft, secondRight, n);
}

void Lfo::smoothStereo (float* left, float* right, int n)
{
    if (! smoothingOn)
        return;

    // A filter prepared for one channel smooths only the left buffer.
    if (smoothingFilter.states.size() >= 2)
        smoothingFilter.processStereo (left, right, static_cast<uint64_t> (n), smoothingParameters());
    else if (! smoothingFilter.states.empty())
        // Prepared for one channel: only that channel has smoothing memory.
        smoothingFilter.process (left, static_cast<uint64_t> (n), 0, smoothingParameters());
}

void Lfo::generate (float* output, int n, int channel, const LfoParameters& parameters)
{
    // The phase difference that chooses the leading channel is read from the first sample only.
    const float d = parameters.phase != nullptr ? parameters.phase[0] : 0.0f;

    // With synced set but the transport stopped, the free path runs with a tempo-derived period.
    if (synced == 1 && transportPlaying)
        processSynced (output, n, channel, parameters, d);
    else
        processFree (output, n, channel, parameters, d);

    if (parameters.depth != nullptr)
    {
        float* factors = depthFactors.get();
        // Depth in percent becomes a factor: 50 gives 0.5, or 0.25 once squared.
        vectorMultiplyConstantAdd (parameters.depth, 0.01f, 0.0f, factors, n);
        if (squaringOn)
            vectorSquareInPlace (factors, n);
        vectorMultiply (output, factors, output, n);
    }
    // Without a depth buffer every factor is 1 and the output stays as it is.
}

void Lfo::processSynced (float* output, int n, int channel, const LfoParameters& parameters, float d)
{
    // Quarter notes per sample equal tempo / 60 / sampleRate. At 120 bpm and 48000 Hz that is
    // about 4.17e-5.
    const double beatsPerSample = (1.0 / sampleRate) * 1.0 / static_cast<double> (60.0f / tempo);
    // The period is in beats. A quarter-note division (0.25 whole notes × 4) gives 1 beat. Random
    // steps halve it, so a new value starts every half division.
    float period = divisionLength * beatsPerWholeNote;
    if (shape == randomSteps)
        period *= 0.5f;

    // The lagging channel is moved back by its share of the period.
    float lag = 0.0f;
    // A non-negative d delays channel 1 by period × d, and a negative d delays channel 0. With a
    // 1-beat period and d = 0.25, channel 1 runs 0.25 beats behind.
    if (channel == 1 && d >= 0.0f)
        lag = -period * d;
    else if (channel == 0 && d < 0.0f)
        lag = period * d;

    const auto position = static_cast<float> (transportPosition);
    // The offset is in percent of the period, so 50 shifts the cycle by half a period.
    const float offsetScale = period / 100.0f;
    const float inversePeriod = 1.0f / period;
    float* cycle = scratch.get(); // C, in beats within the period

    // The musical position of every sample is the same for both channels of a block: it is
    // computed (in double precision) into the ramp buffer once and read from there by the other
    // channel while position, tempo and length are the same.
    float* positions = channel0Ramp.get();
    if (! (syncedRampPosition == transportPosition && syncedRampStep == beatsPerSample && syncedRampLength >= n))
    {
        for (int i = 0; i < n; ++i)
            positions[i] = static_cast<float> (static_cast<double> (position) + i * beatsPerSample);
        syncedRampPosition = transportPosition;
        syncedRampStep = beatsPerSample;
        syncedRampLength = n;
    }

    for (int i = 0; i < n; ++i)
    {
        float v = positions[i];
        v = v + lag;
        const float offset = parameters.offset != nullptr ? parameters.offset[i] : 0.0f;
        const float t = v + offsetScale * offset;
        // Remainder within [0, period): positions before the song start wrap like those after it.
        const float cycles = t * inversePeriod;
        const float bounded = std::fabs (cycles) < 8388608.0f ? cycles : 0.0f; // NaN too
        // Floor by truncation and correction, limited to ±2^23, where floats have no fraction. For
        // t = -0.25 and period 1, truncation gives 0, the correction gives -1, and c becomes 0.75.
        float whole = static_cast<float> (static_cast<int32_t> (bounded));
        whole -= whole > bounded ? 1.0f : 0.0f;
        float c = t - period * whole;
        // These two lines keep c inside [0, period) when rounding lands on an edge.
        c = c < period ? c : c - period;
        c = c >= 0.0f ? c : 0.0f;
        cycle[i] = c;
    }

    const float half = period * 0.5f;

    switch (shape)
    {
        case sine:
            // Radians are cycle / period × 2π, so the sine starts at 0 at the cycle start.
            vectorMultiplyConstantAdd (cycle, inversePeriod * twoPi, 0.0f, output, n);
            vectorSin (output, output, n);
            break;
        case triangle:
            for (int i = 0; i < n; ++i)
            {
                // The quarter shift makes cycle 0 map to x = 0.25, giving output 0. Cycle period/4
                // maps to x = 0.5, giving 1, and cycle period/2 gives 0 again.
                float x = cycle[i] * inversePeriod + 0.25f;
                x = x < 1.0f ? x : x - 1.0f;
                x = x > 0.5f ? 1.0f - x : x;
                output[i] = x * 4.0f - 1.0f;
            }
            break;
        case saw:
            vectorMultiplyConstantAdd (cycle, inversePeriod * 2.0f, -1.0f, output, n);
            break;
        case inverseSaw:
            vectorMultiplyConstantAdd (cycle, -inversePeriod * 2.0f, 1.0f, output, n);
            break;
        case square:
            for (int i = 0; i < n; ++i)
                output[i] = cycle[i] > half ? -1.0f : 1.0f;
            break;
        case randomSteps:
        default:
        {
            const int other = 1 - channel;
            for (int i = 0; i < n; ++i)
            {
                // The flag is set in the second half. The first sample back in the first half,
                // which is the wrap, takes a new value once.
                if (cycle[i] > half)
                {
                    stepFlags[channel] = 1;
                }
                else if (stepFlags[channel] != 0)
                {
                    stepFlags[channel] = 0;
                    if (channelCount < 2)
                        syncedRandom[channel] = nextRandom();
                    else if ((d >= 0.0f) == (channel == 0))
                        syncedRandom[channel] = nextRandom();
                    else
                        syncedRandom[channel] = syncedRandom[other];
                }
                output[i] = syncedRandom[channel];
            }
            break;
        }
    }
}

void Lfo::stepFreeRandom (int n, bool hasPhase, float d, float periodMs)
{
    // dt is the length of one sample in ms. randomTimer starts at 99999 ms, so the first sample
    // already passes the half-period test.
    const auto dt = static_cast<float> (1000.0 / sampleRate);
    const double halfPeriod = static_cast<double> (periodMs) * 0.5;
    float& left = freeRandom[0];
    float& right = freeRandom[1];

    for (int i = 0; i < n; ++i)
    {
        randomTimer += dt;

        // A phase buffer with zero difference forces both channels onto one shared value as soon
        // as they differ.
        if (hasPhase && d == 0.0f && left != right)
        {
            left = right = nextRandom();
            continue;
        }

        // Without a phase buffer, both channels change together every half period.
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
            // With d > 0, left draws every half period and right copies it periodMs × d after
            // left's change. At 1000 ms and d = 0.25, right follows 250 ms after left.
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
            if (randomTimer >= periodMs * std::fabs (d) && left != right)
                left = right;
            if (static_cast<double> (randomTimer) >= halfPeriod)
            {
                right = nextRandom();
                randomTimer = static_cast<float> (randomTimer - halfPeriod);
            }
        }
    }
}

void Lfo::processFree (float* output, int n, int channel, const LfoParameters& parameters, float d)
{
    if (channel == 0)
    {
        float periodMs;
        if (synced == 1)
        {
            // At 120 bpm, a quarter-note division gives 0.5 s × 1000 × 0.25 × 4 = 500 ms.
            periodMs = (60.0f / tempo) * 1000.0f * divisionLength * beatsPerWholeNote;
        }
        else
        {
            float rate = parameters.rate != nullptr ? parameters.rate[0] : minimumFreeRate;
            // The rate is clamped to [minimumFreeRate, 40] Hz. A rate of 2 Hz gives a 500 ms
            // period.
            rate = minimumFreeRate < rate ? rate : minimumFreeRate; // a NaN rate runs at the minimum
            rate = rate < maximumFreeRate ? rate : maximumFreeRate;
            periodMs = (1.0f / rate) * 1000.0f;
        }

        if (randomTimerOn)
            stepFreeRandom (n, parameters.phase != nullptr, d, periodMs);

        // The increment is cycles per sample: 2 Hz at 48000 Hz is about 4.17e-5. A zero period or
        // a non-finite result stops the ramp.
        const double frequency = periodMs > 0.0f ? 1.0 / (static_cast<double> (periodMs) * 0.001) : 0.0;
        auto increment = static_cast<float> (frequency / sampleRate);
        if (! std::isfinite (increment))
            increment = 0.0f;

        float* ramp = channel0Ramp.get();
        syncedRampLength = 0; // the buffer no longer holds synced positions
        for (int i = 0; i < n; ++i)
            ramp[i] = static_cast<float> (i) * increment + phase;
        vectorFraction (ramp, static_cast<uint64_t> (n));

        float next = increment + ramp[n - 1];
        phase = next - std::floor (next);
        phase = phase < 1.0f ? phase : 0.0f;
        if (! std::isfinite (phase))
            phase = 0.0f;
    }

    std::memcpy (output, channel0Ramp.get(), sizeof (float) * static_cast<size_t> (n));

    if (parameters.phase != nullptr)
    {
        // The lagging channel subtracts its share of the cycle, and the +1 keeps the value
        // positive before wrapping. A ramp value of 0.1 with a phase of -0.25 on channel 0 becomes
        // 0.85; with a phase of +0.25 on channel 1, 0.1 - 0.25 + 1 also gives 0.85.
        if (channel == 0 && d < 0.0f)
        {
            for (int i = 0; i < n; ++i)
                output[i] = output[i] + parameters.phase[i] + 1.0f;
            vectorFraction (output, static_cast<uint64_t> (n));
        }
        else if (channel == 1 && d >= 0.0f)
        {
            for (int i = 0; i < n; ++i)
                output[i] = output[i] - parameters.phase[i] + 1.0f;
            vectorFraction (output, static_cast<uint64_t> (n));
        }
    }

    switch (shape)
    {
        case sine:
            // The -π/2 shift starts the free sine at -1 when the phase is 0.
            vectorMultiplyConstantAdd (output, twoPi, -halfPi, output, n);
            vectorSin (output, output, n);
            break;
        case triangle:
        {
            float* s = scratch.get();
            // min(x, 1 - x) lies in [0, 0.5], and ×4 - 1 maps it to [-1, 1]. x = 0 gives -1 and x
            // = 0.5 gives 1.
            vectorMultiplyConstantAdd (output, -1.0f, 1.0f, s, n);
            vectorMinimum (s, output, output, static_cast<uint64_t> (n));
            vectorMultiplyConstantAddInPlace (4.0f, -1.0f, output, n);
            break;
        }
        case saw:
            vectorMultiplyConstantAddInPlace (2.0f, -1.0f, output, n);
            break;
        case inverseSaw:
            vectorMultiplyConstantAddInPlace (-2.0f, 1.0f, output, n);
            break;
        case square:
            for (int i = 0; i < n; ++i)
                output[i] = output[i] > 0.5f ? -1.0f : 1.0f;
            break;
        case randomSteps:
        default:
            // The random shape holds the value stepFreeRandom last set for this channel across the
            // whole block.
            vectorFill (channel == 0 ? freeRandom[0] : freeRandom[1], output, n);
            break;
    }
}
