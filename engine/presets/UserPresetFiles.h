#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// The rules by which user presets become files: which names may be file names, which files the
// user preset folder holds, and how a file there is written and deleted. A preset name comes from
// the user's typing or from a host project, so it is checked before it becomes part of a path.
namespace UserPresetFiles
{
    // Ok when name + "." + extension is one legal file name on every platform the product is built
    // for; otherwise the reason, short enough to show to the user.
    juce::Result checkName (const juce::String& name, const juce::String& extension);

    // A preset file's name (UTF-8) that may be listed as a preset: it holds no control character, which
    // SAVE AS refuses too, and it round-trips through the favourites text, where the double quote pairs.
    bool canBeListed (std::string_view fileName) noexcept;

    // Ok when file lies directly in folder.
    juce::Result checkInsideFolder (const juce::File& file, const juce::File& folder);

    // Replaces file with text as a whole: the text goes to a temporary file in the same folder,
    // which is then renamed over the old file, so a crash or a full disk never leaves a half-written
    // preset and a failure leaves the old file as it was. A file marked read-only is left alone.
    juce::Result writeAtomically (const juce::File& file, const juce::String& text, const juce::String& extension);

    // Deletes an existing file that is not marked read-only.
    juce::Result deleteFile (const juce::File& file);

    // The user (or another program) marked the file read-only. Renaming over it would succeed on
    // some platforms, so the writer asks first.
    bool isMarkedReadOnly (const juce::File& file);
}
