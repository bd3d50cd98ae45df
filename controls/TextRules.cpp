/*
 * Turns parameter IDs into display names: a space goes before each ASCII capital except the first
 * character, and then every ASCII lowercase letter is raised.
 */
#include "TextRules.h"

namespace
{
    bool isAsciiUpper (char c) noexcept
    {
        // Through unsigned char, bytes of multi-byte UTF-8 characters fall outside both letter
        // ranges and stay unchanged.
        const auto byte = static_cast<unsigned char> (c);
        return byte >= 'A' && byte <= 'Z';
    }

    char toAsciiUpper (char c) noexcept
    {
        const auto byte = static_cast<unsigned char> (c);
        return (byte >= 'a' && byte <= 'z') ? static_cast<char> (byte - 'a' + 'A') : c;
    }
}

std::string upperCaseAscii (std::string text)
{
    for (auto& c : text)
        c = toAsciiUpper (c);

    return text;
}

std::string displayNameFromId (const std::string& id)
{
    std::string result;
    result.reserve (id.size() * 2);

    // For example, cutoffFreq becomes cutoff Freq and then CUTOFF FREQ. An empty ID gives an empty
    // name.
    for (size_t i = 0; i < id.size(); ++i)
    {
        if (i > 0 && isAsciiUpper (id[i]))
            result.push_back (' ');

        result.push_back (id[i]);
    }

    return upperCaseAscii (std::move (result));
}
