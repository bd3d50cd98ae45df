#pragma once

#include "DSPKernel.h"

#include <vector>

// A kernel that reads input buses and writes output buses: one table of channel pointers per bus.
class FilterDSPKernel : public DSPKernel
{
public:
    std::vector<float* const*> inputChannels;
    std::vector<float* const*> outputChannels;
};
