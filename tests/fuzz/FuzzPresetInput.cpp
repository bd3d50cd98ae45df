// libFuzzer target for the outside inputs of the preset system: the first input byte chooses
// between a host state chunk (restored into a processor, then saved again; its lowest bit 0), a
// preset document (parsed and read as a preset and as pack information; 01) and a favourites text
// as the settings file gives it (upper-cased and compared as a name, taken as the instance's marks
// and merged with a star's change; 11).

#include "engine/flanger/FlangerProcessor.h"
#include "engine/presets/PresetInput.h"
#include "engine/presets/PresetNames.h"
#include "engine/presets/PresetParser.h"
#include "engine/presets/PresetSettings.h"

#include "tests/support/ScopedHome.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
    struct Environment
    {
        Environment()
        {
            processor = std::make_unique<FlangerProcessor>();
            processor->prepareToPlay (44100.0, 512);
        }

        juce::ScopedJuceInitialiser_GUI juce;
        // Keeps the user preset folder and the settings file away from the real home folder.
        ScopedHome home;
        std::unique_ptr<FlangerProcessor> processor;
    };

    Environment& environment()
    {
        static Environment env;
        return env;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& env = environment();
    if (size < 1)
        return 0;

    const auto* body = data + 1;
    const auto bodySize = static_cast<int> (size - 1);

    if ((data[0] & 1) == 0)
    {
        env.processor->setStateInformation (body, bodySize);
        juce::MemoryBlock saved;
        env.processor->getStateInformation (saved);

        for (auto* parameter : env.processor->getParameters())
            if (! (parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f))
                std::abort();
    }
    else if ((data[0] & 2) != 0)
    {
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (body), bodySize);
        const auto upper = PresetNames::upperCase (text);
        if (! PresetNames::same (text, upper) || PresetNames::upperCase (upper) != upper)
            std::abort();

        PresetNames::trimmed (text);
        PresetNames::contains (text, upper);

        auto& store = env.processor->presetStore;
        auto& preset = *env.processor->presets.front();
        store.applyFavouritesText (text);
        store.setFavourite (preset, ! preset.favourite);
        store.applyFavouritesText (store.withFavouriteChanges (text));
    }
    else
    {
        const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (body), bodySize);
        if (const auto root = PresetInput::parseXml (text))
        {
            const PresetParser parser;
            const auto& list = env.processor->getKernel().getParameters();
            const auto parsed = parser.readPreset (env.processor->defaultState, root->getFirstChildElement(), list);
            parser.writePreset (parsed->state, list, parsed->categories);
            parser.readPackInfo (root->getFirstChildElement());
        }
    }

    return 0;
}
