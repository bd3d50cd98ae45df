// What the favourite marks cost an instance as the settings file fills with lines of presets that
// are not here (they are kept, so the file only grows): a star click (the mark set, merged into the
// file and written), an instance's creation and its release, and what the browser reads each time
// it is shown (the user preset folder and the marks). Each runs beside 200 user presets, once with
// no favourite lines and once with 5,000, in every iteration, so the two times are taken under the
// same load; "ratio" is the time with 5,000 lines over the time with none.
//
// "repeatedLines" times an instance's creation with 100,000 copies of one line against 100,000
// distinct lines, the file rewritten before each: a damaged or hostile file costs no more than a
// long one ("ratio" is the copies' time over the distinct lines').
//
// Each is measured twice: "/other_writer:1", the file rewritten through JUCE before each measure,
// as if another instance or process had just written it, and "/other_writer:0", the file as this
// process last read or wrote it, which is what a user meets most.
//   build/test/bench/KovrinFavouritesBench --benchmark_repetitions=5
// The program keeps its presets and settings in home folders of its own, one per line count.

#include "engine/presets/PresetSettings.h"
#include "engine/flanger/FlangerProcessor.h"
#include "tests/support/ScopedHome.h"

#include <benchmark/benchmark.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace
{
    constexpr int userPresetCount = 200;
    constexpr std::array<int, 2> lineCounts { 0, 5000 };

    // One home per line count, each with its own settings file and the same user presets; an
    // instance reads and writes the home it was made in.
    std::map<int, ScopedHome*> homes;
    ScopedHome* home = nullptr;

    void useHome (int lines)
    {
        home = homes.at (lines);
        ::setenv ("HOME", home->folder.getFullPathName().toRawUTF8(), 1);
    }

    // The presets TAKE 001 to TAKE 200, written by the plug-in itself.
    void writeUserPresets()
    {
        FlangerProcessor writer;

        for (int i = 1; i <= userPresetCount; ++i)
            writer.writeUserPreset (writer.userPresetFile ("Take " + juce::String (i).paddedLeft ('0', 3)), {});
    }

    // The settings file with this many lines of presets that are not here, as another
    // instance or process leaves them. Each writing names another preset in its last line, as
    // another instance's change would: what was read before says nothing of the new text.
    void writeFavouriteLines (int count)
    {
        static int writings = 0;
        ++writings;

        // Names of a few words each, as users give them: lines that all look alike would pack to
        // almost nothing and hide what packing a long text costs.
        const char* const words[] = { "WARM", "DEEP", "JET", "SWEEP", "THROAT", "METAL", "SLOW", "WIDE", "TAPE", "AIR", "GLASS", "DRIFT" };
        juce::Random random (count);
        std::string lines;
        for (int i = 0; i < count; ++i)
        {
            lines += random.nextInt (4) == 0 ? "FACTORY/GONE " : "USER/GONE ";
            for (int w = random.nextInt (3); w >= 0; --w)
                lines += std::string (words[random.nextInt (12)]) + " ";

            lines += juce::String (i + (i == count - 1 ? writings : 0)).paddedLeft ('0', 5).toStdString() + "\n";
        }

        const auto text = juce::String (lines);

        const auto file = home->settingsFile();
        file.getParentDirectory().createDirectory();
        juce::PropertiesFile settings (file, PresetSettings::options ("KOVRIN Flanger"));
        settings.setValue ("favorites", text);
        settings.save();
    }

    juce::String favouritesOnDisk()
    {
        return juce::PropertiesFile (home->settingsFile(), PresetSettings::options ("KOVRIN Flanger")).getValue ("favorites");
    }

    // The preset of this name, with the user presets listed first as the editor lists them: an
    // instance brings them in when something first lists them.
    Preset* presetNamed (PluginProcessor& processor, const juce::String& name)
    {
        processor.filteredPresets();
        for (auto& preset : processor.presets)
            if (preset->name == name)
                return preset.get();

        return nullptr;
    }

    // What a click on a preset's star does to the processor.
    void clickStar (PluginProcessor& processor, Preset& preset)
    {
        processor.presetStore.setFavourite (preset, ! preset.favourite);
        processor.saveFavourites();
    }

    class Stopwatch
    {
    public:
        double seconds() const { return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count(); }

    private:
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    };

    // Times measure (which gives the seconds of its timed part) with each line count in every
    // iteration, and reports both times and their ratio.
    void compareLineCounts (benchmark::State& state, const std::function<double (int lines)>& measure)
    {
        std::array<double, lineCounts.size()> totals {};

        for (auto _ : state)
        {
            double iteration = 0.0;
            for (size_t i = 0; i < lineCounts.size(); ++i)
            {
                const double seconds = measure (lineCounts[i]);
                totals[i] += seconds;
                iteration += seconds;
            }

            state.SetIterationTime (iteration);
        }

        const auto iterations = static_cast<double> (state.iterations());
        state.counters["ms_no_lines"] = totals[0] / iterations * 1000.0;
        state.counters["ms_5000_lines"] = totals[1] / iterations * 1000.0;
        state.counters["ratio"] = totals[1] / totals[0];
    }

    // An instance per line count, each made in its home while the file held its lines.
    std::map<int, std::unique_ptr<FlangerProcessor>> instancesPerLineCount()
    {
        std::map<int, std::unique_ptr<FlangerProcessor>> instances;
        for (const int lines : lineCounts)
        {
            useHome (lines);
            writeFavouriteLines (lines);
            instances[lines] = std::make_unique<FlangerProcessor>();
        }

        return instances;
    }

    // The home of this line count, its file rewritten when another writer is measured.
    void prepareFile (const benchmark::State& state, int lines)
    {
        useHome (lines);
        if (state.range (0) != 0)
            writeFavouriteLines (lines);
    }

    void starClick (benchmark::State& state)
    {
        auto instances = instancesPerLineCount();

        compareLineCounts (state, [&] (int lines)
        {
            // The click marks or unmarks TAKE 100.
            prepareFile (state, lines);
            auto& processor = *instances[lines];
            auto* preset = presetNamed (processor, "TAKE 100");

            const Stopwatch stopwatch;
            clickStar (processor, *preset);
            return stopwatch.seconds();
        });
    }

    // The matching part of a star click alone, without the settings file: the mark merged into the
    // text the file held and the merged text taken, as the click does under the settings lock.
    void starClickMatching (benchmark::State& state)
    {
        auto instances = instancesPerLineCount();

        compareLineCounts (state, [&] (int lines)
        {
            prepareFile (state, lines);
            const auto held = favouritesOnDisk();
            auto& store = instances[lines]->presetStore;
            auto* preset = presetNamed (*instances[lines], "TAKE 100");
            store.setFavourite (*preset, ! preset->favourite);

            const Stopwatch stopwatch;
            store.applyFavouritesText (store.withFavouriteChanges (held));
            return stopwatch.seconds();
        });
    }

    void instanceCreated (benchmark::State& state)
    {
        for (const int lines : lineCounts)
        {
            useHome (lines);
            writeFavouriteLines (lines);
        }

        compareLineCounts (state, [&] (int lines)
        {
            prepareFile (state, lines);

            const Stopwatch stopwatch;
            auto processor = std::make_unique<FlangerProcessor>();
            const double seconds = stopwatch.seconds();

            processor.reset();
            return seconds;
        });
    }

    void instanceReleased (benchmark::State& state)
    {
        for (const int lines : lineCounts)
        {
            useHome (lines);
            writeFavouriteLines (lines);
        }

        compareLineCounts (state, [&] (int lines)
        {
            prepareFile (state, lines);
            auto processor = std::make_unique<FlangerProcessor>();

            const Stopwatch stopwatch;
            processor.reset();
            return stopwatch.seconds();
        });
    }

    // The settings file of the home in use holding count lines: copies of one line, or lines that
    // each name another preset. The last line changes at each writing, so every instance made
    // after it reads the text anew.
    void writeLongText (bool copies, int count)
    {
        static int writings = 0;
        ++writings;

        std::string lines;
        for (int i = 0; i < count - 1; ++i)
            lines += copies ? std::string ("USER/SAME NAME\n") : "USER/NAME " + std::to_string (i) + "\n";

        lines += "USER/LAST " + std::to_string (writings) + "\n";

        const auto file = home->settingsFile();
        file.getParentDirectory().createDirectory();
        juce::PropertiesFile settings (file, PresetSettings::options ("KOVRIN Flanger"));
        settings.setValue ("favorites", juce::String (lines));
        settings.save();
    }

    void repeatedLines (benchmark::State& state)
    {
        constexpr int count = 100000;
        std::array<double, 2> totals {}; // copies, distinct

        for (auto _ : state)
        {
            double iteration = 0.0;
            for (const bool copies : { true, false })
            {
                useHome (copies ? -1 : -2);
                writeLongText (copies, count);

                const Stopwatch stopwatch;
                auto processor = std::make_unique<FlangerProcessor>();
                const double seconds = stopwatch.seconds();
                processor.reset();

                totals[copies ? 0 : 1] += seconds;
                iteration += seconds;
            }

            state.SetIterationTime (iteration);
        }

        const auto iterations = static_cast<double> (state.iterations());
        state.counters["ms_copies"] = totals[0] / iterations * 1000.0;
        state.counters["ms_distinct"] = totals[1] / iterations * 1000.0;
        state.counters["ratio"] = totals[0] / totals[1];
    }

    void browserShown (benchmark::State& state)
    {
        auto instances = instancesPerLineCount();

        compareLineCounts (state, [&] (int lines)
        {
            prepareFile (state, lines);

            const Stopwatch stopwatch;
            instances[lines]->reloadUserPresetsAndFavourites();
            return stopwatch.seconds();
        });
    }
}

BENCHMARK (starClick)->ArgName ("other_writer")->Arg (1)->Arg (0)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (starClickMatching)->ArgName ("other_writer")->Arg (1)->Arg (0)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (instanceCreated)->ArgName ("other_writer")->Arg (1)->Arg (0)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (instanceReleased)->ArgName ("other_writer")->Arg (1)->Arg (0)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (browserShown)->ArgName ("other_writer")->Arg (1)->Arg (0)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (repeatedLines)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    ScopedHome noLines;
    ScopedHome longFile;
    ScopedHome copiesOfALine, distinctLines; // of repeatedLines, as line counts -1 and -2
    homes = { { lineCounts[0], &noLines }, { lineCounts[1], &longFile }, { -1, &copiesOfALine }, { -2, &distinctLines } };

    const juce::ScopedJuceInitialiser_GUI juce;
    for (const int lines : lineCounts)
    {
        useHome (lines);
        writeUserPresets();
    }

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
