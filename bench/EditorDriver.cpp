// Opens editors or paints frames a given number of times, for instruction counts under callgrind:
//   KovrinEditorDriver open <count>
//   KovrinEditorDriver paint <width> <height> <count>
// Subtract a run with count 0 from a run with count n and divide by n for the cost of one.

#include "EditorBenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode != "open" || argc != 3) && (mode != "paint" || argc != 5))
    {
        std::fprintf (stderr, "usage: %s open <count> | paint <width> <height> <count>\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    auto processor = EditorBench::makeProcessor();

    if (mode == "open")
    {
        const int count = std::atoi (argv[2]);
        for (int i = 0; i < count; ++i)
        {
            auto editor = EditorBench::openEditor (*processor);
            editor.reset();
            drainMessages();
        }

        return 0;
    }

    auto editor = EditorBench::openEditor (*processor);
    editor->setSize (std::atoi (argv[2]), std::atoi (argv[3]));
    drainMessages();

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    const int count = std::atoi (argv[4]);
    for (int i = 0; i < count; ++i)
        EditorBench::paintFullFrame (*editor, image);

    return 0;
}
