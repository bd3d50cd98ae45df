#include "DSPKernel.h"

#include <cmath>
#include <cstring>

#if defined (_MSC_VER)
 #include <intrin.h>
#endif

namespace
{
    // The position of the lowest set bit of a word that is not 0.
    int lowestSetBit (uint64_t bits) noexcept
    {
       #if defined (_MSC_VER)
        unsigned long position = 0;
        _BitScanForward64 (&position, bits);
        return static_cast<int> (position);
       #else
        return __builtin_ctzll (bits);
       #endif
    }

    constexpr double rampSeconds = 0.019999999552965164; // 0.02f widened

    uint64_t packChange (float value, uint64_t rampLength)
    {
        uint32_t valueBits = 0;
        std::memcpy (&valueBits, &value, sizeof (valueBits));
        // Capping the ramp keeps the packed word different from the empty marker.
        const uint64_t ramp = rampLength < 0xfffffffeu ? rampLength : 0xfffffffeu;
        return (ramp << 32) | valueBits;
    }

    void unpackChange (uint64_t word, float& value, uint64_t& rampLength)
    {
        const auto valueBits = static_cast<uint32_t> (word & 0xffffffffu);
        std::memcpy (&value, &valueBits, sizeof (value));
        rampLength = word >> 32;
    }
}

DSPKernel::DSPKernel() = default;
DSPKernel::~DSPKernel() = default;

float DSPKernel::randomValue (int, float value)
{
    return value;
}

void DSPKernel::setParameterList (std::unique_ptr<ParameterList> list)
{
    parameters = std::move (list);
    parameters->gatherSmoothed();
    const auto count = parameters->size();

    mailboxes = std::make_unique<std::atomic<uint64_t>[]> (count);
    pendingWords = (count + 63) / 64;
    pendingBits = std::make_unique<std::atomic<uint64_t>[]> (pendingWords);
    for (size_t w = 0; w < pendingWords; ++w)
        pendingBits[w].store (0, std::memory_order_relaxed);
    moving.clear();
    moving.reserve (count);
    isMoving.assign (count, 0);
    restingLength = 0;
    noteLimits.clear();
    for (auto& parameter : *parameters)
        noteLimits.emplace_back (frequencyToNote (parameter->minimum), frequencyToNote (parameter->maximum));
    for (size_t i = 0; i < count; ++i)
        mailboxes[i].store (emptyMailbox, std::memory_order_relaxed);

    meterStorage.clear();
    meterSlots.assign (count, nullptr);
    for (auto& parameter : *parameters)
    {
        if (! parameter->isMeter)
            continue;

        const auto valueCount = static_cast<size_t> (parameter->meterValueCount > 0 ? parameter->meterValueCount : 0);
        auto buffer = std::make_unique<std::atomic<float>[]> (valueCount);
        for (size_t i = 0; i < valueCount; ++i)
            buffer[i].store (0.0f, std::memory_order_relaxed);

        meterSlots[static_cast<size_t> (parameter->index)] = buffer.get();
        meterStorage[parameter->index] = std::move (buffer);
    }
}

void DSPKernel::setParameter (uint64_t index, float value, uint64_t rampLength)
{
    // A NaN would stay in a glide for good and silence the effect; it is no value at all.
    if (std::isnan (value) || mailboxes == nullptr || index >= parameters->size())
        return;

    mailboxes[index].store (packChange (value, rampLength), std::memory_order_release);
    pendingBits[index / 64].fetch_or (uint64_t { 1 } << (index % 64), std::memory_order_release);
}

void DSPKernel::applyPendingParameterChanges()
{
    for (size_t w = 0; w < pendingWords; ++w)
    {
        // A plain load first: most blocks find nothing pending and need no read-modify-write,
        // which on the audio thread also waits for every store before it.
        if (pendingBits[w].load (std::memory_order_acquire) == 0)
            continue;

        // A change stored after this exchange sets its bit again, so the next block takes it;
        // a bit whose change this block already took finds an empty mailbox then.
        for (uint64_t bits = pendingBits[w].exchange (0, std::memory_order_acq_rel); bits != 0; bits &= bits - 1)
        {
            const auto i = w * 64 + static_cast<size_t> (lowestSetBit (bits));
            const uint64_t word = mailboxes[i].exchange (emptyMailbox, std::memory_order_acq_rel);
            if (word == emptyMailbox)
                continue;

            float value = 0.0f;
            uint64_t rampLength = 0;
            unpackChange (word, value, rampLength);
            applyParameter (i, value, rampLength);
        }
    }
}

void DSPKernel::applyParameter (uint64_t index, float v, uint64_t rampLength)
{
    Parameter& p = *(*parameters)[index];

    if (p.isMeter)
        return;

    const float lo = p.minimum;
    const float hi = p.maximum;

    if (p.isDiscrete())
    {
        p.currentValue = clampValue (v, lo * p.scale, hi * p.scale);
        discreteParameterChanged (static_cast<int> (index), v);
        return;
    }

    if (p.smoother == nullptr)
        return;

    const uint64_t ramp = getRampSamples();
    const uint64_t glide = rampLength > ramp ? rampLength : ramp;
    float target = 0.0f;

    if (! p.valueTable.empty())
    {
        p.currentValue = clampValue (v, lo, hi);
        float position = roundHalfAway (v);
        const float highest = std::trunc (hi);
        position = position < 0.0f ? 0.0f : (position > highest ? highest : position);
        const auto entry = static_cast<size_t> (position);
        target = p.valueTable[entry < p.valueTable.size() ? entry : p.valueTable.size() - 1];
    }
    else if (p.unit == ParameterUnit::integer)
    {
        target = clampValue (v, lo * p.scale, hi * p.scale);
    }
    else if (p.unit == ParameterUnit::frequency && (p.flags & ParameterFlags::linearFrequency) == 0)
    {
        target = clampValue (frequencyToNote (v), noteLimits[index].first, noteLimits[index].second);
    }
    else
    {
        target = clampValue (v * p.scale, lo * p.scale, hi * p.scale);
    }

    p.smoother->setTarget (target, glide, p.unit == ParameterUnit::integer);
    markMoving (index);
}

void DSPKernel::landEveryGlide()
{
    applyPendingParameterChanges();
    for (auto& parameter : *parameters)
        if (parameter->smoother != nullptr)
            parameter->smoother->snap();
    restingLength = 0; // the next block writes every parameter's values again
}

void DSPKernel::markMoving (size_t index)
{
    if (isMoving[index] == 0)
    {
        isMoving[index] = 1;
        moving.push_back (static_cast<uint32_t> (index)); // within the capacity reserved for every parameter
    }
}

void DSPKernel::beginBlock (int numSamples, ParameterBufferList& buffers)
{
    // Nothing has sounded since the start or the reset: values set meanwhile (a state a host
    // restores after activating, the first block's automation, the default preset) have nothing
    // to glide from, and gliding from values nobody heard would make a project's first export
    // differ from the next one of the same range.
    if (startPending)
    {
        startPending = false;
        landEveryGlide();
    }

    applyPendingParameterChanges();

    if (restingLength != numSamples || restingIn != &buffers)
    {
        // Another length or list: every parameter's entry is written again.
        parameters->fillBuffers (numSamples, buffers);
        restingLength = numSamples;
        restingIn = &buffers;
        for (auto index : moving)
            isMoving[index] = 0;
        moving.clear();
        for (auto& parameter : *parameters)
            if (parameter->smoother != nullptr && ! parameter->smoother->constantFilled)
                markMoving (static_cast<size_t> (parameter->index));
        return;
    }

    // Only the parameters that changed or still glide; the ones that come to rest leave the list.
    if (moving.empty())
        return;

    size_t kept = 0;
    for (size_t i = 0; i < moving.size(); ++i)
    {
        const auto index = moving[i];
        if (parameters->fillBuffer (index, numSamples, buffers))
            isMoving[index] = 0;
        else
            moving[kept++] = index;
    }
    moving.resize (kept);
}

std::vector<DSPKernel::RandomPair> DSPKernel::randomise()
{
    std::vector<RandomPair> result;
    if (parameters == nullptr)
        return result;

    const auto excluded = parameters->randomiseExcludedIndices();

    for (auto& parameter : *parameters)
    {
        Parameter& p = *parameter;
        if (p.isMeter)
            continue;

        bool isExcluded = false;
        for (auto index : excluded)
            isExcluded = isExcluded || index == p.index;

        if (isExcluded)
            continue;

        const int r = diceRandom.next();
        float value = 0.0f;

        if (p.unit == ParameterUnit::boolean)
        {
            value = (r % 1000) > 500 ? 1.0f : 0.0f;
        }
        else
        {
            const float x = static_cast<float> (r) / static_cast<float> (RandomGenerator::maximum);
            value = p.from0to1 != nullptr ? p.from0to1 (p.minimum, p.maximum, x)
                                          : (p.maximum - p.minimum) * x + p.minimum;
        }

        if (p.unit == ParameterUnit::integer)
            value = roundHalfAway (value);

        value = randomValue (p.index, value);
        result.push_back ({ &p, value });
    }

    return result;
}

void DSPKernel::reset()
{
    // Before the first preparation nothing has sounded, and that preparation starts every
    // parameter at the value waiting in its mailbox.
    if (! prepared || parameters == nullptr)
        return;

    landEveryGlide();
    startPending = true; // values set before the next block start at once too

    // The host's position from before the stop is the past too: the next block takes what the
    // host gives it, as a new kernel's first block does, not a tempo or position that the host
    // left out then and gave before.
    transport = {};

    for (auto& parameter : *parameters)
        if (auto* values = meterSlots[static_cast<size_t> (parameter->index)])
            for (int i = 0; i < parameter->meterValueCount; ++i)
                values[i].store (0.0f, std::memory_order_relaxed);
}

void DSPKernel::prepareToPlay (int numChannels, double hostSampleRate)
{
    channelCount = numChannels;
    sampleRate = static_cast<double> (static_cast<float> (hostSampleRate));

    if (! prepared && parameters != nullptr)
    {
        // The first preparation starts every parameter at once at the value last handed to it,
        // or at its default when none came: the sound starts where the host's parameters stand,
        // with no glide from anywhere. Ramps are still zero here, so the defaults and the values
        // waiting in the mailboxes all jump.
        for (auto& parameter : *parameters)
            if (! parameter->isMeter)
                applyParameter (static_cast<uint64_t> (parameter->index), parameter->defaultValue, 0);

        landEveryGlide();

        metersPublished.store (true, std::memory_order_release);
    }

    rampSamples.store (static_cast<uint64_t> (std::floor (sampleRate * rampSeconds)), std::memory_order_relaxed);

    // A new start reads the host's position afresh (see reset()), and its first block starts
    // every parameter at its value.
    transport = {};
    startPending = true;

    prepared = true;
    prepare();
}

const std::atomic<float>* DSPKernel::meterBuffer (int index) const noexcept
{
    if (! metersPublished.load (std::memory_order_acquire))
        return nullptr;

    const auto found = meterStorage.find (index);
    return found == meterStorage.end() ? nullptr : found->second.get();
}

void DSPKernel::writeMeter (int index, int channel, float value) noexcept
{
    const auto position = static_cast<size_t> (index);
    if (position < meterSlots.size() && meterSlots[position] != nullptr)
        meterSlots[position][channel].store (value, std::memory_order_relaxed);
}
