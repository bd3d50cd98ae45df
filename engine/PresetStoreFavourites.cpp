#include "PresetStore.h"

#include <set>
#include <utility>

juce::String PresetStore::favouritesText() const
{
    const juce::ScopedLock sl (lock);

    juce::String text;
    for (const auto& preset : presets)
        if (preset->favourite && preset->group != nullptr)
            text << preset->group->name << "/" << preset->name << "\n";

    return text;
}

void PresetStore::applyFavouritesText (const juce::String& text)
{
    const juce::ScopedLock sl (lock);

    std::set<std::pair<juce::String, juce::String>> pairs;

    juce::StringArray lines;
    lines.addTokens (text, "\n", "\"");

    for (const auto& line : lines)
    {
        juce::StringArray parts;
        parts.addTokens (line, "/", "\"");

        // A line of any other shape (the empty text after the last line end, a name with a "/")
        // names no preset.
        if (parts.size() == 2)
            pairs.emplace (parts[0], parts[1]);
    }

    for (const auto& preset : presets)
        if (! preset->favourite && preset->group != nullptr && pairs.count ({ preset->group->name, preset->name }) > 0)
            preset->setFavourite (true);
}
