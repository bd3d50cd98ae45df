// What the preset browser costs with a large user preset library: the browser shown, SAVE AS of a
// new name, and DELETE (the question, then the confirmation), with 10 and with 2,000 user presets
// side by side in one run, each the time from the click to the browser's last change on screen:
// the action, its messages and a full repaint of the editor. Also the first look of a process at
// a folder: an instance created and its editor opened and browser shown at once, while the
// library's worker is still reading the folder. Needs a display (run it under xvfb-run on a
// machine without one).

#include "EditorBenchSupport.h"
#include "PresetLibrarySupport.h"

#include "editor/PluginHeader.h"
#include "editor/browser/PresetBrowser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
    constexpr int smallLibrary = 10;
    constexpr int largeLibrary = 2000;
    constexpr int actionsPerRound = 5;

    struct Figures
    {
        double firstShownMs = 0.0;
        double shownMs = 0.0;
        double saveAsMs = 0.0;
        double deleteAskedMs = 0.0;
        double deleteConfirmedMs = 0.0;
    };

    template <typename Action>
    double timed (juce::Component& editor, juce::Image& frame, Action&& action)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        action();
        drainMessages();
        EditorBench::paintFullFrame (editor, frame);
        return millisecondsSince (start);
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    }

    // One editor over a library of presetCount presets; each action several times, the median kept.
    Figures browserActions (int presetCount)
    {
        // A folder of its own, which no instance of the process has looked at yet.
        const PresetLibraryHome home (presetCount);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto processor = std::make_unique<FlangerProcessor>();
        processor->prepareToPlay (44100.0, 512);
        auto editor = EditorBench::openEditor (*processor);
        auto& browser = *dynamic_cast<Editor&> (*editor).design->header->presetBrowser;
        juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        browser.setVisible (true);
        drainMessages();
        EditorBench::paintFullFrame (*editor, frame);
        const auto firstShown = millisecondsSince (start);

        // A second of audio behind it, so the meters have values.
        juce::Random random (1);
        for (int block = 0; block < 86; ++block)
            EditorBench::processBlock (*processor, random);

        std::vector<double> shown, savedAs, asked, confirmed;
        for (int i = 0; i < actionsPerRound; ++i)
        {
            browser.setVisible (false);
            drainMessages();
            shown.push_back (timed (*editor, frame, [&] { browser.setVisible (true); }));

            // A new name, which the browser saves at once and makes current.
            savedAs.push_back (timed (*editor, frame, [&] { browser.saveAs ("Bench Take " + juce::String (i), {}); }));

            asked.push_back (timed (*editor, frame, [&] { browser.deleteButton.onClick(); }));
            confirmed.push_back (timed (*editor, frame, [&] { browser.confirmed (0); }));
        }

        editor.reset();
        processor.reset();
        drainMessages();
        return { firstShown, median (shown), median (savedAs), median (asked), median (confirmed) };
    }

    void presetBrowserWithUserPresetLibrary (benchmark::State& state)
    {
        std::vector<Figures> small, large;
        for (auto _ : state)
        {
            small.push_back (browserActions (smallLibrary));
            large.push_back (browserActions (largeLibrary));
        }

        const auto report = [&] (const char* name, double Figures::*figure)
        {
            std::vector<double> s, l;
            for (const auto& f : small)
                s.push_back (f.*figure);
            for (const auto& f : large)
                l.push_back (f.*figure);

            state.counters[std::string (name) + "10Ms"] = median (s);
            state.counters[std::string (name) + "2000Ms"] = median (l);
            state.counters[std::string (name) + "Ratio"] = median (l) / median (s);
        };

        report ("firstShown", &Figures::firstShownMs);
        report ("shown", &Figures::shownMs);
        report ("saveAs", &Figures::saveAsMs);
        report ("deleteAsked", &Figures::deleteAskedMs);
        report ("deleteConfirmed", &Figures::deleteConfirmedMs);
    }
}

BENCHMARK (presetBrowserWithUserPresetLibrary)->Iterations (3)->Unit (benchmark::kMillisecond);
