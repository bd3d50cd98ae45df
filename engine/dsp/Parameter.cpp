/*
 * Builds the shared table of parameter ranges, copies a chosen row into a Parameter, and converts
 * between plain values and 0..1 positions. Rows come from small helpers that set a row's bounds,
 * unit and flags, then may add a converter pair or a scale. setUp copies every field of a row and
 * gives continuous parameters a smoother, while setUpMeter marks a parameter as a meter and takes
 * no range. toNormalised and fromNormalised use the row's converter pair when both functions are
 * set, and otherwise a linear map clamped to the range.
 */
#include "Parameter.h"

#include "BeatDivision.h"

namespace
{
    // Everything not passed in keeps the ParameterRange defaults: scale 1, an empty value table,
    // and null choices, converters and value text.
    ParameterRange row (float minimum, float maximum, int32_t unit, int32_t flags)
    {
        ParameterRange range;
        range.minimum = minimum;
        range.maximum = maximum;
        range.unit = unit;
        range.flags = flags;
        return range;
    }

    // Takes and returns the range by value so it can wrap row() directly; Parameter uses the pair
    // only when both functions are non-null.
    ParameterRange withConverters (ParameterRange range, FromZeroToOne from, ToZeroToOne to)
    {
        range.from0to1 = from;
        range.to0to1 = to;
        return range;
    }

    // Changes only the scale, so rows 8 and 9 differ from rows 5 and 7 in nothing else.
    ParameterRange withScale (ParameterRange range, float scale)
    {
        range.scale = scale;
        return range;
    }

}

std::vector<ParameterRange> buildParameterRangeTable()
{
        using namespace ParameterUnit;
        constexpr int32_t discrete = ParameterFlags::discrete;

        std::vector<ParameterRange> table;
        // The reserve matches the 37 rows pushed below, so filling the vector never reallocates.
        table.reserve (37);

        // The trailing number on each row is its position in the table, so adding a row anywhere
        // but the end moves every row after it.
        table.push_back (row (0, 1, boolean, 0));                                          // 0
        table.push_back (row (0, 1, boolean, discrete));                                   // 1
        table.push_back (row (0, 1, plain, 0));                                            // 2
        table.push_back (row (0, 1, plain, discrete));                                     // 3
        table.push_back (row (-1, 1, plain, 0));                                           // 4
        table.push_back (row (0, 100, percent, 0));                                        // 5
        table.push_back (row (0, 100, percent, discrete));                                 // 6
        table.push_back (row (-100, 100, percent, 0));                                     // 7
        table.push_back (withScale (row (0, 100, percent, 0), 0.01f));                     // 8
        table.push_back (withScale (row (-100, 100, percent, 0), 0.01f));                  // 9
        table.push_back (row (-100, 100, percent, discrete));                              // 10
        table.push_back (row (-0.5f, 0.5f, plain, 0));                                     // 11
        table.push_back (row (-2, 2, integer, 0));                                         // 12
        table.push_back (row (-12, 12, integer, 0));                                       // 13
        table.push_back (row (-50, 50, percent, 0));                                       // 14
        table.push_back (row (0.01f, 0.99f, plain, 0));                                    // 15
        table.push_back (row (-180, 180, degrees, 0));                                     // 16
        table.push_back (withConverters (row (20, 20000, frequency, ParameterFlags::linearFrequency),
                                         cubicFrom0to1, cubicTo0to1));                     // 17
        table.push_back (row (-24, 24, decibels, 0));                                      // 18
        table.push_back (withConverters (row (0.0625f, 40, rate, 0), cubicFrom0to1, cubicTo0to1)); // 19
        table.push_back (withConverters (row (20, 20000, frequency, 0),
                                         logFrequencyFrom0to1, logFrequencyTo0to1));       // 20
        table.push_back (withConverters (row (0, 16000, milliseconds, 0), cubicFrom0to1, cubicTo0to1)); // 21
        table.push_back (row (-30, 12, decibels, 0));                                      // 22
        table.push_back (withConverters (row (0.1f, 10, milliseconds, 0), squareFrom0to1, squareTo0to1)); // 23
        table.push_back (row (-0.99f, 0.99f, plain, 0));                                   // 24
        table.push_back (withConverters (row (0.025f, 10, rate, ParameterFlags::rateInHz),
                                         cubicFrom0to1, cubicTo0to1));                     // 25
        // A discrete integer range with a value text, so valueNamesOf gives one name for each of
        // the 18 values 0 through 17.
        ParameterRange beatDivisions = row (0, 17, integer, discrete);
        beatDivisions.valueText = beatDivisionName;
        table.push_back (beatDivisions);                                                   // 26
        table.push_back (row (0, 5, integer, discrete));                                   // 27
        table.push_back (row (0, 1, integer, discrete));                                   // 28
        table.push_back (row (-180, 180, degrees, 0));                                     // 29
        table.push_back (row (0, 100, percent, 0));                                        // 30
        table.push_back (row (-100, 100, percent, 0));                                     // 31
        table.push_back (row (1, 100, milliseconds, 0));                                   // 32
        table.push_back (row (50, 1000, milliseconds, 0));                                 // 33
        table.push_back (row (0, 1, integer, discrete));                                   // 34
        table.push_back (row (-1, 1, plain, 0));                                           // 35
        table.push_back (row (0, 2, integer, discrete));                                   // 36
        return table;
}

std::vector<std::string> valueNamesOf (ParameterValueText valueText, float minimum, float maximum)
{
    std::vector<std::string> names;
    if (valueText == nullptr)
        return names;

    // The start truncates toward zero and the loop stops once the value passes maximum. For
    // example, 0..17 yields 18 names, and a minimum of -0.5 starts at 0.
    for (int value = static_cast<int> (minimum); static_cast<float> (value) <= maximum; ++value)
        names.emplace_back (valueText (value));

    return names;
}

void Parameter::setUp (const std::string& stringId, const ParameterRange& range, float defaultValue_)
{
    id = stringId;
    minimum = range.minimum;
    maximum = range.maximum;
    unit = range.unit;
    flags = range.flags;
    scale = range.scale;
    valueTable = range.valueTable;
    choices = range.choices;
    from0to1 = range.from0to1;
    to0to1 = range.to0to1;
    valueText = range.valueText;
    defaultValue = defaultValue_;

    // Discrete parameters keep a null smoother, so anything reading smoother must check for null
    // first.
    if (! isDiscrete())
        smoother = std::make_unique<ParameterSmoother>();
}

void Parameter::setUpMeter (const std::string& stringId)
{
    id = stringId;
    isMeter = true;
    // The range fields keep their zero defaults, so a meter has no converters and equal bounds.
    meterValueCount = 2;
}

float Parameter::toNormalised (float value) const
{
    // The converter receives the bounds and does its own clamping, so the linear path below does
    // not apply.
    if (hasConverters())
        return to0to1 (minimum, maximum, value);

    // Equal bounds would divide by zero, so such a range maps every value to 0.
    if (maximum == minimum)
        return 0.0f;

    // For example, with -100..100 a value of 50 gives 150 / 200 = 0.75, and values outside the
    // range clamp to 0 or 1.
    return (clampValue (value, minimum, maximum) - minimum) / (maximum - minimum);
}

float Parameter::fromNormalised (float position) const
{
    if (hasConverters())
        return from0to1 (minimum, maximum, position);

    // The position is clamped first. For example, with -100..100 a position of 0.25 gives -100 +
    // 200 * 0.25 = -50.
    return minimum + (maximum - minimum) * clampValue (position, 0.0f, 1.0f);
}
