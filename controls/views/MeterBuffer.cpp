/*
 * Fetches a meter parameter's kernel buffer while none is held, and gives its float count, zero
 * without a parameter.
 */
#include "MeterBuffer.h"

#include "engine/dsp/Parameter.h"

void lookUpMeterBuffer (const MeterBufferLookup& lookup, const Parameter* parameter, const std::atomic<float>*& buffer)
{
    if (buffer == nullptr && lookup && parameter != nullptr)
        buffer = lookup (parameter->index);
}

int meterValueCount (const Parameter* parameter) noexcept
{
    return parameter != nullptr ? parameter->meterValueCount : 0;
}
