#include "DelayLine.h"

#include "Float4.h"
#include "Float8.h"
#include "VectorFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

DelayLine::DelayLine()
    : outputBuffer (new float[processBlockMaxLength]()),
      scratchBuffer (new float[processBlockMaxLength]())
{
}

DelayLine::~DelayLine() = default;

void DelayLine::prepare (int numChannels, double newSampleRate)
{
    ProcessBlock::prepare (numChannels, newSampleRate);

    const auto count = static_cast<size_t> (std::max (numChannels, 0));
    rings.clear();
    readers.clear();
    rings.resize (count);
    readers.resize (count);

    for (auto& ring : rings)
    {
        ring.sampleRate = static_cast<float> (newSampleRate);
        ring.maximumDelay = maximumDelay;
        int capacity = std::max (static_cast<int> (ring.sampleRate * ring.maximumDelay * 0.001f), 1);
        capacity = (capacity + 3) / 4 * 4 + fixedDistance;
        ring.capacity = capacity;
        ring.allocatedLength = capacity + 4;
        ring.storage.reset (new float[static_cast<size_t> (ring.allocatedLength)]());
        ring.writePosition = DelayRing::startPosition;
    }

    for (auto& reader : readers)
    {
        reader.sampleRate = static_cast<float> (newSampleRate);
        reader.readCounter = DelayRing::startPosition;
        reader.readMode = 2;
        reader.minimumDelay = 64.0f;
        reader.positions.reset (new float[processBlockMaxLength]());
        reader.fractions.reset (new float[processBlockMaxLength]());
    }
}

void DelayLine::reset()
{
    for (auto& ring : rings)
    {
        std::fill (ring.storage.get(), ring.storage.get() + ring.allocatedLength, 0.0f);
        ring.writePosition = DelayRing::startPosition;
    }
    for (auto& reader : readers)
        reader.readCounter = DelayRing::startPosition;
}

void DelayLine::read (DelayReader& reader, const float* delaySeconds, float* output, DelayRing& ring, int n) const
{
    const int capacity = ring.capacity;
    const float* storage = ring.storage.get();
    const float rate = reader.sampleRate;
    const float low = reader.minimumDelay;
    // Beyond S - 68 samples the interpolation taps would leave the storage; beyond S - n the read
    // would overtake the writer.
    const float high = static_cast<float> (std::min (capacity - n, capacity - fixedDistance - 4));
    const int counter = reader.readCounter;

    if (reader.readMode == 2 && n <= fixedDistance)
    {
        // Short reads (the flanger's) four or eight samples at a time. Read positions are whole
        // numbers below 2^24, exact in floats. Within fixedDistance samples no position passes the
        // end of the storage.
        const auto firstPosition = static_cast<float> (counter - fixedDistance);
        const auto capacityAsFloat = static_cast<float> (capacity);

        // The read positions first, then the taps and the interpolation from them: each pass's
        // dependent chain is half as long, so the processor overlaps more groups.
        float* positions = reader.positions.get();
        float* fractions = reader.fractions.get();
        forEachGroup (n, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
            using V = typename decltype (vectorType)::type;
            // Clamped so that a NaN becomes the minimum: the read position is always inside the
            // ring. Lanes past the end read at the minimum and are dropped.
            V d = V::loadFirst (delaySeconds + i, count) * V::broadcast (rate);
            d = V::maximum (d, V::broadcast (low));
            d = V::minimum (d, V::broadcast (high));

            const V whole = d.truncated();
            (d - whole).store (fractions + i); // d is positive: floor equals truncation
            const V position = ((V::ramp() + firstPosition) + static_cast<float> (i)) - whole;
            (position + V::keepWhere (V::lessThan (position, V::broadcast (4.0f)), V::broadcast (capacityAsFloat))).store (positions + i);
        });

        forEachGroup (n, [=] (auto vectorType, int i, int count) KOVRIN_INLINE_LAMBDA {
            using V = typename decltype (vectorType)::type;
            const V fraction = V::load (fractions + i);
            const V weight = fraction * -0.1666667f + 0.1666667f;
            const V position = V::load (positions + i);

            V y3, y2, y1, y0;
            const float first = position[0];
            if (! V::any (V::notEqual (position, V::broadcast (first) + V::ramp())))
            {
                // The usual case under slow modulation: consecutive read positions. Tap k of the
                // samples then lies side by side in the storage, one load per tap.
                const float* taps = storage + static_cast<int> (first);
                y0 = V::load (taps);
                y1 = V::load (taps - 1);
                y2 = V::load (taps - 2);
                y3 = V::load (taps - 3);
            }
            else
            {
                // Each sample's four taps, gathered one by one.
                alignas (32) float tap[4][V::width];
                for (int k = 0; k < V::width; ++k)
                {
                    const float* at = storage + static_cast<int> (positions[i + k]);
                    for (int j = 0; j < 4; ++j)
                        tap[j][k] = at[-j];
                }
                y0 = V::load (tap[0]);
                y1 = V::load (tap[1]);
                y2 = V::load (tap[2]);
                y3 = V::load (tap[3]);
            }

            // Four-point Lagrange interpolation through y0..y3 at -1, 0, 1, 2, evaluated at fraction.
            const V e = y2 - y1;
            V t = (y3 - y0) - 3.0f * e;
            t = t * fraction;
            const V u = 2.0f * y0 + y3 - 3.0f * y1;
            t = (u + t) * weight;
            t = e - t;
            (t * fraction + y1).storeFirst (output + i, count);
        });
    }
    else if (reader.readMode == 2)
    {
        for (int i = 0; i < n; ++i)
        {
            // Clamped so that a NaN becomes the minimum: the read position is always inside the ring.
            float d = delaySeconds[i] * rate;
            d = low < d ? d : low;
            d = d < high ? d : high;

            const auto whole = static_cast<int> (d);
            const float fraction = d - static_cast<float> (whole); // d is positive: floor equals truncation
            const float weight = fraction * -0.1666667f + 0.1666667f;

            int position = counter + i - fixedDistance - whole;
            position += position < 4 ? capacity : 0;
            while (position >= capacity + 4) // only a whole-block read longer than the distance gets here
                position -= capacity;

            const float y0 = storage[position];
            const float y1 = storage[position - 1];
            const float y2 = storage[position - 2];
            const float y3 = storage[position - 3];

            // Four-point Lagrange interpolation through y0..y3 at -1, 0, 1, 2, evaluated at fraction.
            const float e = y2 - y1;
            float t = (y3 - y0) - 3.0f * e;
            t = t * fraction;
            const float u = 2.0f * y0 + y3 - 3.0f * y1;
            t = (u + t) * weight;
            t = e - t;
            output[i] = t * fraction + y1;
        }
    }
    else
    {
        float* positions = reader.positions.get();
        for (int i = 0; i < n; ++i)
        {
            float d = delaySeconds[i] * rate;
            d = low < d ? d : low;
            d = d < high ? d : high;

            float position = static_cast<float> (counter + i - fixedDistance) - d;
            position += position < 4.0f ? static_cast<float> (capacity) : 0.0f;
            while (position >= static_cast<float> (capacity + 3))
                position -= static_cast<float> (capacity);
            positions[i] = position;
        }
        tableRead (positions, storage, static_cast<uint64_t> (ring.allocatedLength), output, static_cast<uint64_t> (n));
    }

    reader.readCounter = (counter + n) % capacity;
}

void DelayLine::write (const float* samples, int n, int channel)
{
    auto& ring = rings[static_cast<size_t> (channel)];

    // More samples than the ring holds go in ring-sized pieces, so no copy runs past the storage.
    while (n > ring.capacity)
    {
        write (samples, ring.capacity, channel);
        samples += ring.capacity;
        n -= ring.capacity;
    }

    float* storage = ring.storage.get();
    const int end = ring.capacity + 4;
    const int w = ring.writePosition;

    if (w + n <= end)
    {
        std::memcpy (storage + w, samples, sizeof (float) * static_cast<size_t> (n));
        ring.writePosition = w + n;
        return;
    }

    const int before = std::max (end - w, 0);
    std::memcpy (storage + w, samples, sizeof (float) * static_cast<size_t> (before));
    std::memcpy (storage + w + before - ring.capacity, samples + before, sizeof (float) * static_cast<size_t> (n - before));
    std::memcpy (storage, storage + ring.capacity, sizeof (float) * 4);
    ring.writePosition = w + n - ring.capacity;
}

void DelayLine::process (float* buffer, uint64_t numSamples, uint64_t channel, const DelayLineParameters& parameters)
{
    const int n = static_cast<int> (std::min<uint64_t> (numSamples, processBlockMaxLength));
    if (n <= 0 || channel >= rings.size())
        return;

    float* scratch = scratchBuffer.get();
    float* output = outputBuffer.get();
    const auto length = static_cast<uint64_t> (n);
    const int c = static_cast<int> (channel);

    if (parameters.delayTime.buffer == nullptr)
        std::fill (scratch, scratch + n, parameters.delayTime.value * 0.001f);
    else
        vectorScaleOffset (parameters.delayTime.buffer, 0.001f, 0.0f, scratch, length);

    read (readers[channel], scratch, output, rings[channel], n);

    if (parameters.delayTime.buffer == nullptr)
    {
        const float factor = parameters.feedback.at (0);
        if (factor == 0.0f)
        {
            std::memcpy (scratch, parameters.wet ? output : buffer, sizeof (float) * length);
        }
        else
        {
            std::memcpy (scratch, output, sizeof (float) * length);
            processFeedback (scratch, n, c);
            vectorScaleAdd (scratch, factor, buffer, scratch, length);
        }
    }
    else if (parameters.feedback.buffer != nullptr)
    {
        std::memcpy (scratch, output, sizeof (float) * length);
        processFeedback (scratch, n, c);
        vectorMultiplyAdd (scratch, parameters.feedback.buffer, buffer, scratch, length);
    }
    else
    {
        // A per-sample delay with a constant feedback: no feedback is applied.
        std::memcpy (scratch, parameters.wet ? output : buffer, sizeof (float) * length);
    }

    if (parameters.write)
    {
        write (scratch, n, c);
        std::memcpy (buffer, output, sizeof (float) * length);
    }
    else
    {
        std::memcpy (buffer, scratch, sizeof (float) * length);
    }
}
