/*
 * Works out biquad coefficients from frequency, resonance, gain and type, and runs them over
 * channel buffers through the vector library's biquad sections. Each channel of each stage owns an
 * IPPBiquadState, whose buffer holds one library section. A version counter on the coefficients
 * tells each state when to rebuild its section, carrying the delay line across. prepare must come
 * first: it sets the rate, forces a recompute and allocates the states. Processing splits a block
 * into stretches, refreshing coefficients at each one. The static pair functions run two filters
 * through two- and four-wide passes when both filters qualify, and otherwise fall back to the
 * single-filter paths.
 */
#include "BiquadFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Each state holds a single section: the buffer is sized for one stage, and its library state
// pointer stays null until loadState or writeMemory builds the section.
IPPBiquadState::IPPBiquadState()
{
    int size = 0;
    vectorBiquadStateSize (1, &size);
    buffer = vectorAllocateBytes (size);
}

IPPBiquadState::~IPPBiquadState()
{
    vectorFree (buffer);
}

BiquadFilter::BiquadFilter (int type) : filterType (type)
{
}

BiquadFilter::~BiquadFilter() = default;

// Works from the prewarped bilinear term k = tan(pi f / fs) and q = 10^(resonance/20), so
// resonance is in decibels. Example: f = fs/4 and resonance 0 give k = 1 and q = 1, and the low
// pass comes out as b0 = b2 = 1/3, b1 = 2/3, a1 = 0, a2 = 1/3, a gain of exactly 1 at DC. A type
// outside lowPass..allPass leaves c untouched.
void BiquadFilter::computeCoefficients (BiquadCoefficients& c, float frequency, float resonance, float gain, int type)
{
    if (type < lowPass || type > allPass)
        return;

    const auto w = static_cast<float> (static_cast<double> (frequency) * 3.141592653589793 / static_cast<double> (c.sampleRate));
    const float k = std::tan (w);
    const float kk = k * k;
    const auto q = static_cast<float> (std::pow (10.0, static_cast<double> (resonance) * 0.05));
    // Peak takes its boost or cut from gain, and every other type takes it from resonance. Only
    // the size counts for v; the sign picks a branch below.
    const float level = type == peak ? gain : resonance;
    const auto v = static_cast<float> (std::pow (10.0, std::fabs (static_cast<double> (level)) / 20.0));
    const float kq = k / q;

    const double sqrt2 = std::sqrt (2.0);
    const float sqrt2v = std::sqrt (2.0f * v);
    const double kd = k;
    const double kkd = kk;

    switch (type)
    {
        case lowPass:
        {
            const float norm = 1.0f / (1.0f + kq + kk);
            c.b0 = kk * norm;
            c.b1 = 2.0f * c.b0;
            c.b2 = c.b0;
            c.a1 = 2.0f * (kk - 1.0f) * norm;
            c.a2 = (1.0f - kq + kk) * norm;
            break;
        }
        case highPass:
        {
            const float norm = 1.0f / (1.0f + kq + kk);
            c.b0 = norm;
            c.b1 = -2.0f * norm;
            c.b2 = norm;
            c.a1 = 2.0f * (kk - 1.0f) * norm;
            c.a2 = (1.0f - kq + kk) * norm;
            break;
        }
        case bandPass:
        {
            const float norm = 1.0f / (1.0f + kq + kk);
            c.b0 = kq * norm;
            c.b1 = 0.0f;
            c.b2 = -c.b0;
            c.a1 = 2.0f * (kk - 1.0f) * norm;
            c.a2 = (1.0f - kq + kk) * norm;
            break;
        }
        case notch:
        {
            const float norm = 1.0f / (1.0f + kq + kk);
            c.b0 = (1.0f + kk) * norm;
            c.b1 = 2.0f * (kk - 1.0f) * norm;
            c.b2 = c.b0;
            c.a1 = c.b1;
            c.a2 = (1.0f - kq + kk) * norm;
            break;
        }
        case peak:
        {
            // Boost and cut share one shape with v moved between numerator and denominator, so a
            // cut of -g dB has exactly the inverse response of a boost of g dB.
            if (gain >= 0.0f)
            {
                const float norm = 1.0f / (1.0f + kq + kk);
                c.b0 = (1.0f + v * kq + kk) * norm;
                c.b1 = 2.0f * (kk - 1.0f) * norm;
                c.b2 = (1.0f - v * kq + kk) * norm;
                c.a1 = c.b1;
                c.a2 = (1.0f - kq + kk) * norm;
            }
            else
            {
                const float norm = 1.0f / (1.0f + v * kq + kk);
                c.b0 = (1.0f + kq + kk) * norm;
                c.b1 = 2.0f * (kk - 1.0f) * norm;
                c.b2 = (1.0f - kq + kk) * norm;
                c.a1 = c.b1;
                c.a2 = (1.0f - v * kq + kk) * norm;
            }
            break;
        }
        case lowShelf:
        {
            // The shelves have a fixed slope from sqrt2 and ignore q. With resonance 0, v = 1 and
            // the numerator equals the denominator, giving a flat response. Negative resonance
            // swaps the two for the cut.
            if (resonance >= 0.0f)
            {
                const double norm = 1.0 / (1.0 + sqrt2 * kd + kkd);
                c.b0 = (1.0f + sqrt2v * k + v * kk) * static_cast<float> (norm);
                c.b1 = 2.0f * (v * kk - 1.0f) * static_cast<float> (norm);
                c.b2 = (1.0f - sqrt2v * k + v * kk) * static_cast<float> (norm);
                c.a1 = 2.0f * (kk - 1.0f) * static_cast<float> (norm);
                c.a2 = static_cast<float> ((1.0 - sqrt2 * kd + kkd) * norm);
            }
            else
            {
                const float norm = 1.0f / (1.0f + sqrt2v * k + v * kk);
                c.b0 = static_cast<float> ((1.0 + sqrt2 * kd + kkd) * norm);
                c.b1 = 2.0f * (kk - 1.0f) * norm;
                c.b2 = static_cast<float> ((1.0 - sqrt2 * kd + kkd) * norm);
                c.a1 = 2.0f * (v * kk - 1.0f) * norm;
                c.a2 = (1.0f - sqrt2v * k + v * kk) * norm;
            }
            break;
        }
        case highShelf:
        {
            if (resonance >= 0.0f)
            {
                const double norm = 1.0 / (1.0 + sqrt2 * kd + kkd);
                c.b0 = (v + sqrt2v * k + kk) * static_cast<float> (norm);
                c.b1 = 2.0f * (kk - v) * static_cast<float> (norm);
                c.b2 = (v - sqrt2v * k + kk) * static_cast<float> (norm);
                c.a1 = 2.0f * (kk - 1.0f) * static_cast<float> (norm);
                c.a2 = static_cast<float> ((1.0 - sqrt2 * kd + kkd) * norm);
            }
            else
            {
                const float norm = 1.0f / (v + sqrt2v * k + kk);
                c.b0 = static_cast<float> ((1.0 + sqrt2 * kd + kkd) * norm);
                c.b1 = 2.0f * (kk - 1.0f) * norm;
                c.b2 = static_cast<float> ((1.0 - sqrt2 * kd + kkd) * norm);
                c.a1 = 2.0f * (kk - v) * norm;
                c.a2 = (v - sqrt2v * k + kk) * norm;
            }
            break;
        }
        // The numerator is the denominator reversed (b0 = a2 and b2 = 1 after normalising), which
        // keeps the magnitude at 1 while only the phase shifts.
        case allPass:
        default:
        {
            const float norm = 1.0f / (1.0f + kq + kk);
            c.b0 = (1.0f - kq + kk) * norm;
            c.b1 = 2.0f * (kk - 1.0f) * norm;
            c.b2 = (1.0f + kq + kk) * norm;
            c.a1 = c.b1;
            c.a2 = c.b0;
            break;
        }
    }
}

void BiquadFilter::prepare (int numChannels, double newSampleRate)
{
    ProcessBlock::prepare (numChannels, newSampleRate);
    coefficients.sampleRate = static_cast<float> (newSampleRate);
    // Coefficients depend on the rate: the next block works them out again even when frequency,
    // resonance, gain and type are what they were (a NaN always counts as a change).
    lastFrequency = std::numeric_limits<float>::quiet_NaN();

    // Count is channels times stagesToAllocate, laid out stage by stage, so a channel's state at a
    // given stage sits at channel + stage * channelCount, the index that process uses. A negative
    // channel count allocates none.
    states.clear();
    const int count = std::max (numChannels, 0) * stagesToAllocate;
    states.reserve (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
        states.push_back (std::make_unique<IPPBiquadState>());
}

void BiquadFilter::reset()
{
    for (auto& state : states)
        state->reset();
}

// Only the library pointer is dropped and the buffer is kept. loadState then rebuilds the section
// there with a zero delay line, because no old delay can be read.
void BiquadFilter::clearMemory() noexcept
{
    // A state without a library state starts from a zero delay line at the next process.
    for (auto& state : states)
        static_cast<IPPBiquadState&> (*state).state = nullptr;
}

// Checks every state of every stage. The negated comparison makes a NaN or infinite delay value
// count as not below the limit.
bool BiquadFilter::memoryBelow (float limit) const
{
    for (size_t c = 0; c < states.size(); ++c)
    {
        float memory[2];
        readMemory (static_cast<int> (c), memory);
        if (! (std::fabs (memory[0]) < limit && std::fabs (memory[1]) < limit))
            return false;
    }
    return true;
}

// A state whose section is not yet built reads as zeros. The index is a position in states, so
// with more than one stage it can name a later stage's state.
void BiquadFilter::readMemory (int channel, float* values) const
{
    const auto& state = static_cast<const IPPBiquadState&> (*states[static_cast<size_t> (channel)]);
    values[0] = values[1] = 0.0f;
    if (state.state != nullptr)
        vectorBiquadGetDelayLine (state.state, values);
}

// With no library state, one is built from the current coefficients holding the given values and
// marked as current, so the next loadState keeps these values instead of rebuilding.
void BiquadFilter::writeMemory (int channel, const float* values)
{
    auto& state = static_cast<IPPBiquadState&> (*states[static_cast<size_t> (channel)]);
    if (state.state != nullptr)
    {
        vectorBiquadSetDelayLine (state.state, values);
        return;
    }

    const float taps[6] = { coefficients.b0, coefficients.b1, coefficients.b2, 1.0f, coefficients.a1, coefficients.a2 };
    vectorBiquadInit (&state.state, taps, 1, values, state.buffer);
    state.coefficientsLoaded = coefficientsVersion;
}

void BiquadFilter::flushTinyMemory (float limit) noexcept
{
    for (auto& state : states)
        if (auto* library = static_cast<IPPBiquadState&> (*state).state)
            vectorBiquadFlushDelayLine (library, limit);
}

// When both frequency and resonance come as per-sample buffers, coefficients follow them in
// stretches; otherwise one set of coefficients holds for the whole call.
uint64_t BiquadFilter::stretchFor (uint64_t numSamples, const BiquadFilterParameters& parameters) const noexcept
{
    const bool perSample = parameters.frequency.buffer != nullptr && parameters.resonance.buffer != nullptr;
    return perSample ? perSampleStretch (numSamples) : numSamples;
}

uint64_t BiquadFilter::perSampleStretch (uint64_t numSamples) const noexcept
{
    // Example: 512 samples with blockSize 32 give stretches of 32, so sixteen coefficient updates.
    // The floor of 1 keeps the loop in process moving if blockSize is 0.
    return std::max<uint64_t> (1, std::min (blockSize, numSamples));
}

// Coefficients are worked out again only when a value read at offset, or the type, differs from
// the last set. Each change bumps coefficientsVersion, which every state compares against in
// loadState.
void BiquadFilter::updateCoefficients (const BiquadFilterParameters& parameters, uint64_t offset)
{
    const float frequency = parameters.frequency.at (offset);
    const float resonance = parameters.resonance.at (offset);
    const float gain = parameters.gain.at (offset);

    // Written as negated equalities so that a NaN always counts as a change.
    if (! (frequency == lastFrequency) || ! (resonance == lastResonance) || ! (gain == lastGain) || filterType != lastType)
    {
        computeCoefficients (coefficients, frequency, resonance, gain, filterType);
        ++coefficientsVersion;
        lastFrequency = frequency;
        lastResonance = resonance;
        lastGain = gain;
        lastType = filterType;
    }
}

// Rebuilds a state whose section is missing or older than the coefficients. The delay is read
// before vectorBiquadInit runs, because init writes the new section over the same buffer. Reading
// it first keeps the filter's memory across a coefficient change instead of restarting from rest.
void BiquadFilter::loadState (IPPBiquadState& state)
{
    if (state.state != nullptr && state.coefficientsLoaded == coefficientsVersion)
        return;

    state.coefficientsLoaded = coefficientsVersion;
    const float taps[6] = { coefficients.b0, coefficients.b1, coefficients.b2, 1.0f, coefficients.a1, coefficients.a2 };
    float delay[2] = { 0.0f, 0.0f };
    if (state.state != nullptr)
        vectorBiquadGetDelayLine (state.state, delay);

    vectorBiquadInit (&state.state, taps, 1, delay, state.buffer);
}

void BiquadFilter::process (float* buffer, uint64_t numSamples, uint64_t channel, const BiquadFilterParameters& parameters)
{
    if (numSamples == 0)
        return;

    const uint64_t stretch = stretchFor (numSamples, parameters);

    // Coefficients are refreshed at the start of each stretch; the last stretch may be shorter
    // than the others.
    for (uint64_t offset = 0; offset < numSamples; offset += stretch)
    {
        const uint64_t length = std::min (stretch, numSamples - offset);
        updateCoefficients (parameters, offset);

        // Stages run in series on the same samples, each with its own state for this channel.
        for (int stage = 0; stage < stagesToRun; ++stage)
        {
            auto& state = static_cast<IPPBiquadState&> (*states[channel + static_cast<uint64_t> (stage * channelCount)]);
            loadState (state);
            vectorBiquadFilterInPlace (buffer + offset, static_cast<int> (length), state.state);
            state.afterBlock();
        }
    }
}

void BiquadFilter::processStereo (float* left, float* right, uint64_t numSamples, const BiquadFilterParameters& parameters)
{
    if (numSamples == 0)
        return;

    const uint64_t stretch = stretchFor (numSamples, parameters);

    for (uint64_t offset = 0; offset < numSamples; offset += stretch)
    {
        const uint64_t length = std::min (stretch, numSamples - offset);
        updateCoefficients (parameters, offset);

        for (int stage = 0; stage < stagesToRun; ++stage)
        {
            // Stereo processing uses channels 0 and 1 of each stage, so prepare needs at least two
            // channels.
            const auto first = static_cast<uint64_t> (stage * channelCount);
            auto& leftState = static_cast<IPPBiquadState&> (*states[first]);
            auto& rightState = static_cast<IPPBiquadState&> (*states[first + 1]);
            loadState (leftState);
            loadState (rightState);
            vectorBiquadFilterInPlace2 (left + offset, leftState.state, right + offset, rightState.state, static_cast<int> (length));
            leftState.afterBlock();
            rightState.afterBlock();
        }
    }
}

// Hands the caller a channel's library state to run itself, but only when the filter has one stage
// and one coefficient set covers the whole block; otherwise it returns null and process must be
// used. Coefficients are updated and the state is loaded before it returns.
VectorBiquadState* BiquadFilter::sectionFor (int channel, uint64_t numSamples, const BiquadFilterParameters& parameters)
{
    if (stagesToRun != 1 || channel < 0 || static_cast<size_t> (channel) >= states.size() || stretchFor (numSamples, parameters) != numSamples)
        return nullptr;

    updateCoefficients (parameters, 0);
    auto& state = static_cast<IPPBiquadState&> (*states[static_cast<size_t> (channel)]);
    loadState (state);
    return state.state;
}

void BiquadFilter::processFirstChannels (BiquadFilter& first, float* firstSignal, BiquadFilter& second, float* secondSignal,
                                         uint64_t numSamples, const BiquadFilterParameters& parameters)
{
    if (numSamples == 0)
        return;

    // The side-by-side pass covers one section per filter with coefficients that hold for the whole call.
    const bool oneStretch = first.stretchFor (numSamples, parameters) == numSamples
                            && second.stretchFor (numSamples, parameters) == numSamples;
    // Otherwise each filter runs on its own through process on channel 0, with the usual stretches
    // and stages.
    if (! oneStretch || first.stagesToRun != 1 || second.stagesToRun != 1)
    {
        first.process (firstSignal, numSamples, 0, parameters);
        second.process (secondSignal, numSamples, 0, parameters);
        return;
    }

    first.updateCoefficients (parameters, 0);
    second.updateCoefficients (parameters, 0);
    auto& firstState = static_cast<IPPBiquadState&> (*first.states[0]);
    auto& secondState = static_cast<IPPBiquadState&> (*second.states[0]);
    first.loadState (firstState);
    second.loadState (secondState);
    vectorBiquadFilterInPlace2 (firstSignal, firstState.state, secondSignal, secondState.state, static_cast<int> (numSamples));
}

void BiquadFilter::processStereoPair (BiquadFilter& first, float* firstLeft, float* firstRight,
                                      BiquadFilter& second, float* secondLeft, float* secondRight,
                                      uint64_t numSamples, const BiquadFilterParameters& parameters)
{
    if (numSamples == 0)
        return;

    // The four-wide pass covers one section per channel with coefficients that hold for the whole call.
    const bool oneStretch = first.stretchFor (numSamples, parameters) == numSamples
                            && second.stretchFor (numSamples, parameters) == numSamples;
    if (! oneStretch || first.stagesToRun != 1 || second.stagesToRun != 1)
    {
        first.processStereo (firstLeft, firstRight, numSamples, parameters);
        second.processStereo (secondLeft, secondRight, numSamples, parameters);
        return;
    }

    first.updateCoefficients (parameters, 0);
    second.updateCoefficients (parameters, 0);

    // Channels 0 and 1 of each filter's first stage, in the same order as the signals below.
    IPPBiquadState* states[4] = { &static_cast<IPPBiquadState&> (*first.states[0]), &static_cast<IPPBiquadState&> (*first.states[1]),
                                  &static_cast<IPPBiquadState&> (*second.states[0]), &static_cast<IPPBiquadState&> (*second.states[1]) };
    first.loadState (*states[0]);
    first.loadState (*states[1]);
    second.loadState (*states[2]);
    second.loadState (*states[3]);

    float* const signals[4] = { firstLeft, firstRight, secondLeft, secondRight };
    VectorBiquadState* const libraryStates[4] = { states[0]->state, states[1]->state, states[2]->state, states[3]->state };
    vectorBiquadFilterInPlace4 (signals, libraryStates, static_cast<int> (numSamples));

    // Ends the block on all four states, as processStereo does for each state it runs.
    for (auto* state : states)
        state->afterBlock();
}
