#pragma once

#include <cstdint>

// How a parameter's value is treated by the host layer and the kernel, and how it is shown.
namespace ParameterUnit
{
    enum : int32_t
    {
        plain = 0,
        integer = 1,        // host integer parameter; kernel and dice round to the nearest integer
        boolean = 2,        // host on/off switch
        percent = 3,
        seconds = 4,
        milliseconds = 5,
        degrees = 6,
        rate = 7,           // a frequency in Hz, shown in Hz with ParameterFlags::rateInHz, else as a period
        frequency = 8,      // Hz; glides in the note domain unless ParameterFlags::linearFrequency
        semitones = 9,
        decibels = 10,
        angle = 11,         // degrees, a second code kept for other products
        none = 12
    };
}

namespace ParameterFlags
{
    enum : int32_t
    {
        discrete = 2,         // no smoother: applied at once through DSPKernel::discreteParameterChanged
        linearFrequency = 4,  // a frequency that clamps and glides linearly in Hz
        rateInHz = 0x10,      // a rate shown in Hz rather than as a period
        storedAsText = 0x20   // preset files hold the value's text instead of the number
    };
}
