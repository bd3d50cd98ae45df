#include "ParameterConverters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
    constexpr float oneThird = 0.33333334f;
    constexpr float frequencyToNoteInputScale = 0.1223122f;
    constexpr double frequencyToNoteOutputScale = 17.312339782714844;
}

float roundHalfAway (float x) noexcept
{
    return std::round (x);
}

float HostGrid::nearest (float value) noexcept
{
    // In double, value * 100 is exact, and k / 100 is the double a text of that hundredth reads
    // as, so the float it gives is the one the text gives.
    const double steps = static_cast<double> (value) * stepsPerUnit;

    // Beyond this every float is a whole number of hundredths already (and NaN stays NaN).
    constexpr double wholeFromHere = 4503599627370496.0; // 2^52
    if (! (std::fabs (steps) < wholeFromHere))
        return value;

    // Host automation snaps every value on the audio thread: no library calls.
    double lower = static_cast<double> (static_cast<int64_t> (steps));
    if (lower > steps)
        lower -= 1.0;

    // A float a few of its own steps from the midpoint may stand for the midpoint itself; where
    // its steps are coarse (large values), only one within a thousandth of a hundredth does.
    const double floatSteps = 4.0 * static_cast<double> (std::numeric_limits<float>::epsilon()) * std::fabs (steps);
    const double tieWidth = std::min (floatSteps, 0.001);

    const double k = (steps - lower - 0.5 > tieWidth) ? lower + 1.0 : lower;
    return static_cast<float> (k / stepsPerUnit);
}

float HostGrid::snap (float minimum, float maximum, float value) noexcept
{
    if (std::isnan (value))
        return value;

    if (value <= minimum)
        return minimum;

    if (value >= maximum)
        return maximum;

    const float onGrid = nearest (value);

    // Between an end off the grid and the hundredth beyond it, the nearer of the two.
    if (onGrid <= minimum || value - minimum < std::fabs (onGrid - value))
        return minimum;

    if (onGrid >= maximum || maximum - value < std::fabs (onGrid - value))
        return maximum;

    return onGrid;
}

float cubicFrom0to1 (float minimum, float maximum, float x)
{
    x = clampValue (x, 0.0f, 1.0f);
    return x * x * x * (maximum - minimum) + minimum;
}

float cubicTo0to1 (float minimum, float maximum, float value)
{
    value = clampValue (value, minimum, maximum);
    return std::pow ((value - minimum) / (maximum - minimum), oneThird);
}

float squareFrom0to1 (float minimum, float maximum, float x)
{
    x = clampValue (x, 0.0f, 1.0f);
    return x * x * (maximum - minimum) + minimum;
}

float squareTo0to1 (float minimum, float maximum, float value)
{
    value = clampValue (value, minimum, maximum);
    return std::sqrt ((value - minimum) / (maximum - minimum));
}

float logFrequencyFrom0to1 (float minimum, float maximum, float x)
{
    return logFrequencyFromNotes (frequencyToNote (minimum), frequencyToNote (maximum), x);
}

float logFrequencyTo0to1 (float minimum, float maximum, float value)
{
    return logFrequencyToNotes (minimum, maximum, frequencyToNote (minimum), frequencyToNote (maximum), value);
}

float logFrequencyFromNotes (float lowNote, float highNote, float x)
{
    x = clampValue (x, 0.0f, 1.0f);
    return noteToFrequency ((highNote - lowNote) * x + lowNote);
}

float logFrequencyToNotes (float minimum, float maximum, float lowNote, float highNote, float value)
{
    value = clampValue (value, minimum, maximum);
    return (frequencyToNote (value) - lowNote) / (highNote - lowNote);
}

float frequencyToNote (float frequency)
{
    if (! (frequency > 0.0f))
        return NoteScale::lowestNote;

    const float scaled = frequency * frequencyToNoteInputScale;
    return static_cast<float> (std::log (static_cast<double> (scaled)) * frequencyToNoteOutputScale);
}

float noteToFrequency (float note)
{
    if (note <= NoteScale::lowestNote)
        return 0.0f;

    if (note > NoteScale::highestNote)
        note = NoteScale::highestNote;

    const float exponent = note * NoteScale::exponentPerNote;
    return static_cast<float> (std::exp (static_cast<double> (exponent)) * static_cast<double> (NoteScale::noteZeroFrequency));
}
