#pragma once

#include <cstddef>
#include <string_view>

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
    // finite, or when its exponent is absurd.
    bool readNumber (std::string_view text, Number& number, Separator separator = Separator::point);

    // True when the whole text, blanks around it aside, is one finite number.
    bool readWholeNumber (std::string_view text, double& value, Separator separator = Separator::point);

    // The name of each whole value of a parameter whose values are named; an empty text for a
    // value that has none.
    using ValueName = const char* (*) (int value);

    // Reads a value typed for a parameter whose whole values from minimum to maximum are named:
    // one of the names in any case (blanks anywhere in the text are ignored), or else a number
    // filling the whole text (a decimal comma reads as a point), taken to the nearest whole value
    // and limited to the range. False when the text is neither. The host's parameter box and the
    // control editor both read such values here.
    bool readNamedValue (std::string_view text, ValueName name, int minimum, int maximum, int& value);
}
