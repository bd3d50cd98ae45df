// One instance of the flanger in a process of its own, for the tests of what instances in several
// processes share. It reads one command per line on its standard input and answers each with "ok"
// (or "gone" for a preset it does not have) once done:
//   mark NAME / unmark NAME   sets or takes away the mark of the preset NAME (factory or user), as
//                             a click on its star does, without writing anything
//   save                      writes the instance's changes, as the browser does after a click
//   release                   destroys the instance, as a host releasing it does, and exits
// The home folder comes from HOME, as for the instances of the tests.

#include "engine/flanger/FlangerProcessor.h"

#include <iostream>
#include <memory>
#include <string>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = std::make_unique<FlangerProcessor>();
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline (std::cin, line))
    {
        const juce::String command (line);
        const auto verb = command.upToFirstOccurrenceOf (" ", false, false);
        const auto name = command.fromFirstOccurrenceOf (" ", false, false);

        if (verb == "mark" || verb == "unmark")
        {
            Preset* found = nullptr;
            for (auto& preset : processor->presets)
                if (preset->name == name)
                    found = preset.get();

            if (found == nullptr)
            {
                std::cout << "gone" << std::endl;
                continue;
            }

            found->setFavourite (verb == "mark");
        }
        else if (verb == "save")
        {
            processor->saveFavourites();
        }
        else if (verb == "release")
        {
            processor.reset();
            std::cout << "ok" << std::endl;
            return 0;
        }

        std::cout << "ok" << std::endl;
    }

    return 0;
}
