#pragma once

// Converter pairs between a plain value and the 0..1 range, and the note-domain helpers.
// Every function works on 32-bit floats and clamps its argument first, so any input is safe.

using FromZeroToOne = float (*) (float minimum, float maximum, float x);
using ToZeroToOne = float (*) (float minimum, float maximum, float value);

float cubicFrom0to1 (float minimum, float maximum, float x);
float cubicTo0to1 (float minimum, float maximum, float value);

float squareFrom0to1 (float minimum, float maximum, float x);
float squareTo0to1 (float minimum, float maximum, float value);

// Linear in pitch: every octave takes an equal share of the 0..1 range.
float logFrequencyFrom0to1 (float minimum, float maximum, float x);
float logFrequencyTo0to1 (float minimum, float maximum, float value);

// The same pair with the notes of the range's ends given (frequencyToNote of minimum and
// maximum), for callers that convert often over one range.
float logFrequencyFromNotes (float lowNote, float highNote, float x);
float logFrequencyToNotes (float minimum, float maximum, float lowNote, float highNote, float value);

// The note scale: note 0 at 8.1758 Hz, twelve notes to the octave (69 at 440 Hz). noteToFrequency
// and its vector form vectorNoteToFrequency (VectorFunctions) share these.
namespace NoteScale
{
    constexpr float exponentPerNote = 0.0577622652f; // ln 2 / 12
    constexpr float noteZeroFrequency = 8.175799369812012f;
    constexpr float lowestNote = -1500.0f;
    constexpr float highestNote = 1499.0f;
}

// Note number (69 at 440 Hz) of a frequency; -1500 for frequencies at or below 0.
float frequencyToNote (float frequency);

// Inverse of frequencyToNote; 0 at or below note -1500, notes above 1499 count as 1499.
float noteToFrequency (float note);

// The same clamp as everywhere in the engine: below a gives a, else above b gives b, else x.
inline float clampValue (float x, float a, float b) noexcept
{
    return x < a ? a : (x > b ? b : x);
}

// Nearest integer, halves away from zero (as std::round), in float.
float roundHalfAway (float x) noexcept;

// The grid of every continuous host parameter: whole hundredths counted from zero, so a value
// typed, stored in a preset or sent by a host as a multiple of 0.01 is held exactly that. Each
// result is the float nearest the hundredth, as a text such as "0.2" reads.
namespace HostGrid
{
    constexpr double stepsPerUnit = 100.0;

    // The nearest hundredth. A value halfway between two, to within a few steps of its float,
    // takes the lower one: the grid was once counted from the range's minimum, which put every
    // value of the 0.025 Hz rate ranges half a step above the one meant (1 Hz held as 1.005), and
    // projects saved then come back at the values that were meant.
    float nearest (float value) noexcept;

    // The legal value of a parameter nearest to value: a hundredth inside the range, or one of
    // the range's ends, which stay reachable where they lie off the grid (0.025 Hz). A value
    // that is no number stays one, as JUCE's own snapping leaves it: the roads that take values
    // from outside drop such values before they get here.
    float snap (float minimum, float maximum, float value) noexcept;
}
