#include "RedirectRule.h"

#include <algorithm>
#include <string>

namespace
{
    // An absolute http or https address taken apart.
    struct WebAddress
    {
        std::string scheme;    // in lower case
        std::string authority; // the host, with the user and the port when given
        std::string path;      // empty or beginning with '/'
        std::string query;     // with its '?', or empty
    };

    bool isAsciiLetter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    bool isAsciiDigit (char c) { return c >= '0' && c <= '9'; }
    bool isHexDigit (char c) { return isAsciiDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    // Only the characters an address may hold as it is written on the wire, with every '%' opening
    // an escape: no white space, no control characters (a line break would end the header), no
    // backslash, nothing beyond ASCII.
    bool holdsOnlyAddressCharacters (const std::string& text)
    {
        static const std::string punctuation = "-._~:/?#[]@!$&'()*+,;=";

        for (size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];

            if (c == '%')
            {
                if (i + 2 >= text.size() || ! isHexDigit (text[i + 1]) || ! isHexDigit (text[i + 2]))
                    return false;

                i += 2;
            }
            else if (! isAsciiLetter (c) && ! isAsciiDigit (c) && punctuation.find (c) == std::string::npos)
            {
                return false;
            }
        }

        return true;
    }

    // The scheme in lower case when the text begins with one ("https:"), else empty.
    std::string schemeOf (const std::string& text)
    {
        if (text.empty() || ! isAsciiLetter (text[0]))
            return {};

        for (size_t i = 1; i < text.size(); ++i)
        {
            const char c = text[i];

            if (c == ':')
                return juce::String (text.substr (0, i)).toLowerCase().toStdString();

            if (! isAsciiLetter (c) && ! isAsciiDigit (c) && c != '+' && c != '-' && c != '.')
                return {};
        }

        return {};
    }

    // The text up to the first of the stop characters, which stays in the rest.
    std::string takeUntil (std::string& rest, const char* stops)
    {
        const auto end = std::min (rest.find_first_of (stops), rest.size());
        auto taken = rest.substr (0, end);
        rest.erase (0, end);
        return taken;
    }

    // A host is named (a user before it and a port after it are allowed) and the port is a number.
    bool namesAHost (const std::string& authority)
    {
        const auto at = authority.rfind ('@');
        const auto hostAndPort = at == std::string::npos ? authority : authority.substr (at + 1);

        size_t hostEnd = 0;
        if (! hostAndPort.empty() && hostAndPort[0] == '[')
            hostEnd = hostAndPort.find (']') == std::string::npos ? 0 : hostAndPort.find (']') + 1;
        else
            hostEnd = std::min (hostAndPort.find (':'), hostAndPort.size());

        if (hostEnd == 0)
            return false;

        if (hostEnd == hostAndPort.size())
            return true;

        if (hostAndPort[hostEnd] != ':')
            return false;

        for (size_t i = hostEnd + 1; i < hostAndPort.size(); ++i)
            if (! isAsciiDigit (hostAndPort[i]))
                return false;

        return true;
    }

    // "scheme://authority/path?query"; only http and https. A fragment is dropped.
    std::optional<WebAddress> parseAbsolute (std::string text)
    {
        text.erase (std::min (text.find ('#'), text.size()));

        WebAddress address;
        address.scheme = schemeOf (text);

        if (address.scheme != "http" && address.scheme != "https")
            return std::nullopt;

        auto rest = text.substr (address.scheme.size() + 1);
        if (rest.compare (0, 2, "//") != 0)
            return std::nullopt;

        rest.erase (0, 2);
        address.authority = takeUntil (rest, "/?");
        address.path = takeUntil (rest, "?");
        address.query = rest;

        if (! namesAHost (address.authority))
            return std::nullopt;

        return address;
    }

    // The path without its "." and ".." segments, as a relative reference is resolved.
    std::string removeDotSegments (std::string input)
    {
        std::string output;

        const auto dropLastSegment = [&output] { output.erase (std::min (output.rfind ('/'), output.size())); };

        while (! input.empty())
        {
            if (input.compare (0, 3, "../") == 0)
                input.erase (0, 3);
            else if (input.compare (0, 2, "./") == 0)
                input.erase (0, 2);
            else if (input.compare (0, 3, "/./") == 0)
                input.erase (0, 2);
            else if (input == "/.")
                input = "/";
            else if (input.compare (0, 4, "/../") == 0)
            {
                input.erase (0, 3);
                dropLastSegment();
            }
            else if (input == "/..")
            {
                input = "/";
                dropLastSegment();
            }
            else if (input == "." || input == "..")
                input.clear();
            else
            {
                const auto end = std::min (input.find ('/', 1), input.size());
                output += input.substr (0, end);
                input.erase (0, end);
            }
        }

        return output;
    }

    // The location resolved against the address it was sent for.
    std::optional<WebAddress> resolve (const WebAddress& base, std::string reference)
    {
        if (! schemeOf (reference).empty())
            return parseAbsolute (reference);

        if (reference.compare (0, 2, "//") == 0)
            return parseAbsolute (base.scheme + ":" + reference);

        // Only a location without a path keeps the base's path, and without a query its query.
        WebAddress resolved = base;
        auto path = takeUntil (reference, "?");

        if (path.empty())
        {
            if (! reference.empty())
                resolved.query = reference;

            return resolved;
        }

        resolved.query = reference;

        if (path[0] == '/')
            resolved.path = path;
        else if (base.path.empty())
            resolved.path = "/" + path;
        else
            resolved.path = base.path.substr (0, base.path.rfind ('/') + 1) + path;

        return resolved;
    }
}

bool RedirectRule::isRedirect (int statusCode)
{
    return statusCode == 301 || statusCode == 302 || statusCode == 303 || statusCode == 307 || statusCode == 308;
}

std::optional<juce::String> RedirectRule::target (const juce::String& from, const juce::String& location)
{
    const auto base = parseAbsolute (from.toStdString());
    if (! base.has_value())
        return std::nullopt;

    const auto trimmed = location.trim();
    if (trimmed.isEmpty() || trimmed.length() > maximumLocationLength)
        return std::nullopt;

    auto reference = trimmed.toStdString();
    if (! holdsOnlyAddressCharacters (reference))
        return std::nullopt;

    // The fragment never goes on the wire.
    reference.erase (std::min (reference.find ('#'), reference.size()));

    auto resolved = resolve (*base, reference);
    if (! resolved.has_value())
        return std::nullopt;

    // A secure site stays secure: its answer could otherwise be changed on the way.
    if (base->scheme == "https" && resolved->scheme != "https")
        return std::nullopt;

    resolved->path = removeDotSegments (resolved->path);
    if (resolved->path.empty())
        resolved->path = "/";

    return juce::String (resolved->scheme + "://" + resolved->authority + resolved->path + resolved->query);
}
