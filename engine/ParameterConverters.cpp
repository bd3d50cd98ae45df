/*
 * Converts between normalised 0..1 positions and parameter values on cubic, square and note-based
 * logarithmic curves. Each To function inverts its From partner within the range. Inputs are
 * clamped first, so positions or values out of range land on the range ends. Frequencies pass
 * through a note scale, which makes the logarithmic mapping linear in notes.
 */
#include "ParameterConverters.h"

#include <cmath>

namespace
{
    constexpr float oneThird = 0.33333334f;
    constexpr float frequencyToNoteInputScale = 0.1223122f;
    constexpr double frequencyToNoteOutputScale = 17.312339782714844;
}

float roundHalfAway (float x) noexcept
{
    // std::round rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::round (x);
}

float cubicFrom0to1 (float minimum, float maximum, float x)
{
    x = clampValue (x, 0.0f, 1.0f);
    // For minimum 20, maximum 100 and x 0.5, the result is 0.125 × 80 + 20 = 30.
    return x * x * x * (maximum - minimum) + minimum;
}

float cubicTo0to1 (float minimum, float maximum, float value)
{
    value = clampValue (value, minimum, maximum);
    // Inverts the cubic curve: 30 in [20, 100] gives (10 / 80)^(1/3) = 0.5. maximum must differ
    // from minimum.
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
    // Both range ends are converted to notes, and the position is interpolated linearly between
    // them.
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
    // A frequency that is not positive, including NaN, maps to lowestNote. noteToFrequency turns
    // that note back into 0 Hz, so 0 round-trips.
    if (! (frequency > 0.0f))
        return NoteScale::lowestNote;

    const float scaled = frequency * frequencyToNoteInputScale;
    return static_cast<float> (std::log (static_cast<double> (scaled)) * frequencyToNoteOutputScale);
}

float noteToFrequency (float note)
{
    if (note <= NoteScale::lowestNote)
        return 0.0f;

    // Notes above the scale are clamped, which bounds the exponent passed to exp.
    if (note > NoteScale::highestNote)
        note = NoteScale::highestNote;

    const float exponent = note * NoteScale::exponentPerNote;
    return static_cast<float> (std::exp (static_cast<double> (exponent)) * static_cast<double> (NoteScale::noteZeroFrequency));
}
