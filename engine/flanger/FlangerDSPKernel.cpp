#include "FlangerDSPKernel.h"

#include "FlangerParameterList.h"

#include <algorithm>
#include <cstring>

FlangerDSPKernel::FlangerDSPKernel()
{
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

void FlangerDSPKernel::prepare() {}

void FlangerDSPKernel::process (int numSamples)
{
    if (numSamples <= 0)
        return;

    beginBlock (numSamples, parameterBuffers);

    if (inputChannels.empty() || outputChannels.empty())
        return;

    for (int channel = 0; channel < std::min (channelCount, 2); ++channel)
    {
        const float* in = inputChannels[0][channel];
        float* out = outputChannels[0][channel];
        if (in != nullptr && out != nullptr && in != out)
            std::memmove (out, in, sizeof (float) * static_cast<size_t> (numSamples));
    }
}

void FlangerDSPKernel::discreteParameterChanged (int, float) {}

void FlangerDSPKernel::reset() {}
