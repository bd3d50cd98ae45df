#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Which HTTP redirects a request to the maker's site may follow, decided one hop at a time. The
// Location a server sends is untrusted text: it may lead only to http or https, never from https
// down to plain http, and it must be a well-formed address of bounded length.
namespace RedirectRule
{
    // A Location longer than this is no address worth following.
    constexpr int maximumLocationLength = 2048;

    // The answers that send the client elsewhere: 301, 302, 303, 307 and 308.
    bool isRedirect (int statusCode);

    // The absolute address a redirect from the address "from" (an absolute http or https address)
    // to "location" leads to: a relative location is resolved against "from", the fragment is
    // dropped and the scheme written in lower case. Nothing when the redirect may not be followed:
    // another scheme, https to http, no host, characters no address holds, an over-long location.
    std::optional<juce::String> target (const juce::String& from, const juce::String& location);
}
