#pragma once

#include <cstddef>
#include <string_view>

// Reads numbers from value texts that come from outside: values in state chunks and preset
// files, and text typed into a host's parameter box. JUCE's own conversion accumulates an
// exponent in a signed int, so a text such as "1e99999999999" overflows it (undefined
// behaviour); every outside text is read here first, and only texts read here as finite numbers
// are ever handed to JUCE.
namespace ValueText
{
    // Exponents with more significant digits than this are absurd: no finite float has one.
    constexpr int maxExponentDigits = 4;

    struct Number
    {
        double value = 0.0;
        std::size_t length = 0; // characters read from the start of the text, blanks included
    };

    // Reads the number at the start of text, after blanks: an optional sign, digits with an
    // optional decimal point, and an optional exponent. What follows the number (a unit, say) is
    // not read, as in JUCE. False when the text holds no number there, when the number is not
    // finite, or when its exponent is absurd.
    bool readNumber (std::string_view text, Number& number);

    // True when the whole text, blanks around it aside, is one finite number.
    bool readWholeNumber (std::string_view text, double& value);
}
