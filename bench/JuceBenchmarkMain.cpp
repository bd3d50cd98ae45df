// The main of the benchmark programs that create plug-in instances, editors, fonts or images: each
// needs JUCE's message manager on this thread for as long as its benchmarks run.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
