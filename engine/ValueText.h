#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Reads numbers from value texts that come from outside: values in state chunks and preset
// files, and text typed into a host's parameter box or the control editor. JUCE's own conversion
// accumulates an exponent in a signed int, so a text such as "1e99999999999" overflows it
// (undefined behaviour); every outside text is read here first, and only texts read here as
// finite numbers are ever handed to JUCE.
namespace ValueText
{
    // Exponents with more significant digits than this are absurd: no finite float has one.
    constexpr int maxExponentDigits = 4;

    // What may stand between a number's whole part and its fraction. Typed text takes a decimal
    // comma too, as users in much of the world write it. Stored values keep the point alone: JUCE
    // reads a stored text after this reader has accepted it, and JUCE reads "1,5" as 1.
    enum class Separator
    {
        point,
        pointOrComma
    };

    struct Number
    {
        double value = 0.0;
        std::size_t length = 0; // characters read from the start of the text, blanks included
    };

    // Reads the number at the start of text, after blanks: an optional sign, digits with an
    // optional decimal separator, and an optional exponent. What follows the number (a unit, say)
    // is not read, as in JUCE. False when the text holds no number there, when the number is not
    // finite, or when its exponent is absurd. Where a comma may separate, a comma followed by
    // exactly three digits after a whole part that is not zero ("1,500") gives no number either:
    // it is a thousand and a half to some writers and one and a half to others.
    bool readNumber (std::string_view text, Number& number, Separator separator = Separator::point);

    // True when the text, blanks around it aside, is one finite number and nothing else.
    bool readNumberAlone (std::string_view text, double& value, Separator separator = Separator::point);

    // A unit that may follow a typed number, and what one of it is worth in the number's own unit
    // (a thousand for "kHz" after a frequency in Hz).
    struct Unit
    {
        std::string_view text;
        double factor = 1.0;
    };

    using Units = std::vector<Unit>;

    // The units a control shows a parameter's value in, by the parameter's unit code and flags, the
    // one its value text and the control editor's label show first: "%", "s", "ms" (with "s" for
    // seconds, as a control shows a second or more), degrees, "Hz" for a rate with the Hz flag, the
    // period in "ms" or "s" for a rate without it, "Hz" for a frequency (with "k" and "kHz" for
    // thousands), "st", "dB". Units shown without a suffix (plain numbers, integers, switches)
    // have none: their numbers are typed bare.
    const Units& unitsOf (int32_t unit, int32_t flags);

    // A rate without the Hz flag is shown as its period, in ms.
    bool showsPeriod (int32_t unit, int32_t flags);

    // Reads a value typed in a box: a number (a decimal comma reads as a point) followed by
    // nothing, or by one of the units in any case, with or without blanks between; the number
    // times the unit's worth. False for anything else after the number ("1kx", "1 2", "12abc"),
    // and whenever readNumber gives no number or the product is not finite.
    bool readTypedNumber (std::string_view text, const Units& units, double& value);

    // The name of each whole value of a parameter whose values are named; an empty text for a
    // value that has none.
    using ValueName = const char* (*) (int value);

    // Reads a value typed for a parameter whose whole values from minimum to maximum are named:
    // one of the names in any case (blanks anywhere in the text are ignored), or else a number
    // filling the whole text (a decimal comma reads as a point) that is one of those whole values.
    // False when the text is neither: a fraction ("4.5") or a number beyond the values ("-1",
    // "6" of six) names no entry. The host's parameter box and the control editor both read such
    // values here.
    bool readNamedValue (std::string_view text, ValueName name, int minimum, int maximum, int& value);
}
