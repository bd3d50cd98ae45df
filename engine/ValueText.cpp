#include "ValueText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace
{
    bool isBlank (char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }

    bool isDigit (char c)
    {
        return c >= '0' && c <= '9';
    }
}

namespace ValueText
{
    bool readNumber (std::string_view text, Number& number)
    {
        std::size_t i = 0;
        const std::size_t end = text.size();

        while (i < end && isBlank (text[i]))
            ++i;

        // std::from_chars takes no leading "+", so the number is rebuilt without it.
        std::string digits;

        if (i < end && (text[i] == '-' || text[i] == '+'))
        {
            if (text[i] == '-')
                digits += '-';
            ++i;
        }

        const std::size_t mantissaStart = i;
        bool anyDigit = false;
        bool pointSeen = false;

        for (; i < end; ++i)
        {
            if (isDigit (text[i]))
                anyDigit = true;
            else if (text[i] == '.' && ! pointSeen)
                pointSeen = true;
            else
                break;
        }

        if (! anyDigit)
            return false;

        digits.append (text.substr (mantissaStart, i - mantissaStart));

        // An exponent counts only with at least one digit; otherwise the "e" is not read, as in JUCE.
        if (i < end && (text[i] == 'e' || text[i] == 'E'))
        {
            std::size_t j = i + 1;
            const bool negative = j < end && text[j] == '-';
            if (j < end && (text[j] == '-' || text[j] == '+'))
                ++j;

            while (j < end && text[j] == '0')
                ++j;

            const std::size_t significantStart = j;
            while (j < end && isDigit (text[j]))
                ++j;

            const bool hasDigits = j > i + 1 && isDigit (text[j - 1]);
            if (hasDigits)
            {
                const auto significant = j - significantStart;
                if (significant > static_cast<std::size_t> (maxExponentDigits))
                    return false;

                digits += negative ? "e-" : "e";
                digits.append (significant > 0 ? text.substr (significantStart, significant) : std::string_view ("0"));
                i = j;
            }
        }

        double value = 0.0;
        const auto* first = digits.data();
        const auto* last = digits.data() + digits.size();
        const auto result = std::from_chars (first, last, value, std::chars_format::general);

        // Out of range (an overflow to infinity, or an underflow below the smallest double) is
        // no finite reading of the text either.
        if (result.ec != std::errc() || result.ptr != last || ! std::isfinite (value))
            return false;

        number.value = value;
        number.length = i;
        return true;
    }

    bool readWholeNumber (std::string_view text, double& value)
    {
        Number number;
        if (! readNumber (text, number))
            return false;

        for (auto i = number.length; i < text.size(); ++i)
            if (! isBlank (text[i]))
                return false;

        value = number.value;
        return true;
    }
}
