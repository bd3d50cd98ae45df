#include "Gain.h"

#include "VectorOps.h"

#include <algorithm>
#include <cmath>

Gain::Gain() : factors (new float[processBlockMaxLength]())
{
}

void Gain::process (float* buffer, uint32_t numSamples, const GainParameters& parameters)
{
    const int n = static_cast<int> (std::min<uint32_t> (numSamples, processBlockMaxLength));
    if (n <= 0)
        return;

    if (parameters.gain.buffer == nullptr)
    {
        const auto factor = static_cast<float> (std::exp (static_cast<double> (parameters.gain.value) * 0.11512925464970002));
        // A factor of exactly 1 (0 dB) leaves every sample as it is.
        if (factor != 1.0f)
            vectorMultiplyConstantAddInPlace (factor, 0.0f, buffer, n);
        return;
    }

    // A gain that holds still over the block needs one factor; it is the same per-sample value.
    const float* gain = parameters.gain.buffer;
    bool constant = true;
    for (int i = 1; i < n; ++i)
        constant &= gain[i] == gain[0];
    if (constant)
    {
        float factor = gain[0] * 0.115129254758358f;
        vectorExp (&factor, &factor, 1);
        if (factor != 1.0f)
            vectorMultiplyConstantAddInPlace (factor, 0.0f, buffer, n);
        return;
    }

    vectorMultiplyConstantAdd (parameters.gain.buffer, 0.115129254758358f, 0.0f, factors.get(), n);
    vectorExp (factors.get(), factors.get(), n);
    vectorMultiply (buffer, factors.get(), buffer, n);
}
