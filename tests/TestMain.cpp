#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Processors and parameter trees expect JUCE's message system to exist.
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
