#pragma once

#include "../FilterDSPKernel.h"

// The flanger's signal engine. Until its signal path is in place it passes audio through.
class FlangerDSPKernel : public FilterDSPKernel
{
public:
    FlangerDSPKernel();
    ~FlangerDSPKernel() override;

    float randomValue (int index, float value) override;
    void prepare() override;
    void process (int numSamples) override;
    void discreteParameterChanged (int index, float value) override;
    void reset() override;

private:
    ParameterBufferList parameterBuffers;
};
