#include "ValueText.h"

#include "engine/dsp/ParameterUnit.h"

#include <algorithm>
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

    char lowerCase (char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c;
    }

    // The typed text equals the name, blanks in the text aside and letters in any case.
    bool namesValue (std::string_view typed, std::string_view name)
    {
        std::size_t n = 0;
        for (const char c : typed)
        {
            if (isBlank (c))
                continue;

            if (n == name.size() || lowerCase (c) != lowerCase (name[n]))
                return false;

            ++n;
        }

        return n == name.size() && ! name.empty();
    }

    // The text equals the unit, letters in any case.
    bool isUnit (std::string_view text, std::string_view unit)
    {
        if (text.size() != unit.size())
            return false;

        for (std::size_t i = 0; i < text.size(); ++i)
            if (lowerCase (text[i]) != lowerCase (unit[i]))
                return false;

        return true;
    }

    std::string_view withoutBlanks (std::string_view text)
    {
        while (! text.empty() && isBlank (text.front()))
            text.remove_prefix (1);
        while (! text.empty() && isBlank (text.back()))
            text.remove_suffix (1);
        return text;
    }
}

namespace ValueText
{
    bool readNumber (std::string_view text, Number& number, Separator separator)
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
        bool wholePartIsZero = true;
        std::size_t separatorAt = end;

        const auto isSeparator = [separator] (char c) { return c == '.' || (c == ',' && separator == Separator::pointOrComma); };

        for (; i < end; ++i)
        {
            if (isDigit (text[i]))
            {
                anyDigit = true;
                if (separatorAt == end && text[i] != '0')
                    wholePartIsZero = false;
            }
            else if (isSeparator (text[i]) && separatorAt == end)
            {
                separatorAt = i;
            }
            else
            {
                break;
            }
        }

        if (! anyDigit)
            return false;

        // "1,500" is 1500 in English and 1.5 in German: no reading of it is safe. "0,500" and
        // "1,5" have one reading only.
        if (separatorAt != end && text[separatorAt] == ',' && ! wholePartIsZero && i - separatorAt - 1 == 3)
            return false;

        digits.append (text.substr (mantissaStart, i - mantissaStart));
        std::replace (digits.begin(), digits.end(), ',', '.');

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

    bool readNumberAlone (std::string_view text, double& value, Separator separator)
    {
        Number number;
        if (! readNumber (text, number, separator))
            return false;

        for (auto i = number.length; i < text.size(); ++i)
            if (! isBlank (text[i]))
                return false;

        value = number.value;
        return true;
    }

    const Units& unitsOf (int32_t unit, int32_t flags)
    {
        static const Units none;
        static const Units percent { { "%" } };
        static const Units seconds { { "s" } };
        static const Units milliseconds { { "ms" }, { "s", 1000.0 } };
        static const Units degrees { { "\xc2\xb0" } };
        static const Units hertz { { "Hz" } };
        static const Units frequency { { "Hz" }, { "kHz", 1000.0 }, { "k", 1000.0 } };
        static const Units semitones { { "st" } };
        static const Units decibels { { "dB" } };

        switch (unit)
        {
            case ParameterUnit::percent:      return percent;
            case ParameterUnit::seconds:      return seconds;
            case ParameterUnit::milliseconds: return milliseconds;
            case ParameterUnit::degrees:
            case ParameterUnit::angle:        return degrees;
            case ParameterUnit::rate:         return showsPeriod (unit, flags) ? milliseconds : hertz;
            case ParameterUnit::frequency:    return frequency;
            case ParameterUnit::semitones:    return semitones;
            case ParameterUnit::decibels:     return decibels;
            default:                          return none;
        }
    }

    bool showsPeriod (int32_t unit, int32_t flags)
    {
        return unit == ParameterUnit::rate && (flags & ParameterFlags::rateInHz) == 0;
    }

    bool readTypedNumber (std::string_view text, const Units& units, double& value)
    {
        Number number;
        if (! readNumber (text, number, Separator::pointOrComma))
            return false;

        // The whole rest must be one unit: a prefix of the rest would let "1kx" or "1 2" through.
        // readNumber takes an "e" only with digits after it, so a unit's letters are never eaten
        // as an exponent.
        const auto rest = withoutBlanks (text.substr (number.length));
        double factor = 1.0;

        if (! rest.empty())
        {
            const auto unit = std::find_if (units.begin(), units.end(), [rest] (const Unit& u) { return isUnit (rest, u.text); });
            if (unit == units.end())
                return false;

            factor = unit->factor;
        }

        const double result = number.value * factor;
        if (! std::isfinite (result))
            return false;

        value = result;
        return true;
    }

    bool readNamedValue (std::string_view text, ValueName name, int minimum, int maximum, int& value)
    {
        for (int candidate = minimum; name != nullptr && candidate <= maximum; ++candidate)
        {
            const char* candidateName = name (candidate);
            if (candidateName != nullptr && namesValue (text, candidateName))
            {
                value = candidate;
                return true;
            }
        }

        // A number counts only as the number of an entry: a fraction or a number beyond the
        // entries names none, and the nearest entry may be the opposite of what was meant ("-1"
        // on a choice of "+" and "-"). Compared as a double before the cast: a finite double
        // beyond the int range has no int.
        double number = 0.0;
        if (! readNumberAlone (text, number, Separator::pointOrComma) || number != std::floor (number)
            || number < static_cast<double> (minimum) || number > static_cast<double> (maximum))
            return false;

        value = static_cast<int> (number);
        return true;
    }
}
