#pragma once

#include <atomic>
#include <functional>

struct Parameter;

// Where a control finds its kernel's buffer for a meter parameter (by the parameter's index): null
// while the kernel has none (before its first prepare).
using MeterBufferLookup = std::function<const std::atomic<float>* (int parameterIndex)>;

// Looks the buffer of a control's meter parameter up while `buffer` is still null: the kernel has
// none before its first prepare, so a control asks again at its ticks until it has one.
void lookUpMeterBuffer (const MeterBufferLookup& lookup, const Parameter* parameter, const std::atomic<float>*& buffer);

// How many floats the kernel keeps for this meter parameter; a control reads no further.
int meterValueCount (const Parameter* parameter) noexcept;
