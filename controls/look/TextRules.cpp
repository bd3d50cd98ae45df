/*
 * Plain ASCII rules that turn IDs into display names: a blank before capitals, then upper case.
 */
#include "TextRules.h"

namespace
{
    bool isAsciiUpper (char c) noexcept
    {
        // Read as unsigned, so UTF-8 bytes above 127 are never taken for letters.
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

std::string spacedBeforeCapitals (const std::string& text)
{
    std::string result;
    // At most one blank per byte, so twice the size is enough.
    result.reserve (text.size() * 2);

    for (size_t i = 0; i < text.size(); ++i)
    {
        if (i > 0 && isAsciiUpper (text[i]))
            result.push_back (' ');

        result.push_back (text[i]);
    }

    return result;
}

std::string displayNameFromId (const std::string& id)
{
    // Spacing must run first; after upper-casing, every letter would count as a capital.
    return upperCaseAscii (spacedBeforeCapitals (id));
}
