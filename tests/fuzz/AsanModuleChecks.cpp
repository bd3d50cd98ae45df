// Memory checks of the module's VST3 entry points, built with AddressSanitizer and UBSan in the
// fuzz tree. The plug-in's VST3 wrapper (JUCE's client with our patch) and the shared code are
// linked into this program and driven through the VST3 interfaces the way a faulty host or a
// hostile project would: blocks longer than announced, state chunks whose JUCE trailer or value
// texts are corrupt, file names that are not UTF-8 in the folders the plug-in lists, and home folders
// whose names are not UTF-8. A sanitizer report stops the program; any other failed check makes it
// exit with 1.

#include "tests/client/Vst3MemoryStream.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include "tests/support/TestSignal.h"

#include "engine/presets/PresetSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Steinberg;

extern "C" IPluginFactory* PLUGIN_API GetPluginFactory();
extern "C" bool ModuleEntry (void*);
extern "C" bool ModuleExit();

namespace
{
    int failures = 0;

    void check (bool ok, const std::string& what)
    {
        std::printf ("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
        failures += ok ? 0 : 1;
    }

    using MemoryStream = Vst3MemoryStream;

    struct Instance
    {
        Vst::IComponent* component = nullptr;
        Vst::IAudioProcessor* processor = nullptr;

        ~Instance()
        {
            if (processor != nullptr)
            {
                processor->setProcessing (false);
                processor->release();
            }

            if (component != nullptr)
            {
                component->setActive (false);
                component->terminate();
                component->release();
            }
        }

        std::vector<char> state()
        {
            MemoryStream stream;
            component->getState (&stream);
            return stream.bytes;
        }

        void restore (std::vector<char> chunk)
        {
            MemoryStream stream (std::move (chunk));
            component->setState (&stream);
        }

        // Runs one block of numSamples (at most capacity) through stereo buffers of capacity samples.
        bool process (int32 numSamples, int32 capacity)
        {
            std::vector<float> in[2], out[2];
            float* inputs[2];
            float* outputs[2];

            for (int c = 0; c < 2; ++c)
            {
                in[c].assign (static_cast<size_t> (capacity), 0.0f);
                out[c].assign (static_cast<size_t> (capacity), 0.0f);
                for (int32 i = 0; i < capacity; ++i)
                    in[c][static_cast<size_t> (i)] = testSignalSample (c, i);
                inputs[c] = in[c].data();
                outputs[c] = out[c].data();
            }

            Vst::AudioBusBuffers inputBus;
            inputBus.numChannels = 2;
            inputBus.channelBuffers32 = inputs;
            Vst::AudioBusBuffers outputBus;
            outputBus.numChannels = 2;
            outputBus.channelBuffers32 = outputs;

            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = numSamples;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inputBus;
            data.outputs = &outputBus;

            if (processor->process (data) != kResultOk)
                return false;

            for (int c = 0; c < 2; ++c)
                for (float x : out[c])
                    if (! std::isfinite (x))
                        return false;

            return true;
        }
    };

    bool create (Instance& instance, int32 maxSamplesPerBlock)
    {
        auto* factory = GetPluginFactory();
        if (factory == nullptr)
            return false;

        for (int32 i = 0; i < factory->countClasses() && instance.component == nullptr; ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, kVstAudioEffectClass) != 0)
                continue;

            void* object = nullptr;
            if (factory->createInstance (info.cid, Vst::IComponent::iid, &object) == kResultOk)
                instance.component = static_cast<Vst::IComponent*> (object);
        }

        factory->release();

        if (instance.component == nullptr || instance.component->initialize (nullptr) != kResultOk)
            return false;

        void* object = nullptr;
        if (instance.component->queryInterface (Vst::IAudioProcessor::iid, &object) != kResultOk)
            return false;
        instance.processor = static_cast<Vst::IAudioProcessor*> (object);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, 44100.0 };
        instance.processor->setupProcessing (setup);
        instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        instance.component->setActive (true);
        instance.processor->setProcessing (true);
        return true;
    }

    std::vector<char> fromHex (const char* hex)
    {
        std::vector<char> bytes;
        for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2)
            bytes.push_back (static_cast<char> (std::strtol (std::string (hex + i, 2).c_str(), nullptr, 16)));
        return bytes;
    }

    std::vector<char> withTrailerSize (std::vector<char> head, uint64 size)
    {
        for (int i = 0; i < 8; ++i)
            head.push_back (static_cast<char> ((size >> (8 * i)) & 0xff));
        const char magic[] = "JUCEPrivateData";
        head.insert (head.end(), magic, magic + 15);
        return head;
    }

    // A zero word, then a value tree in JUCE's binary form that fits its trailer but declares
    // far more than it holds: a "Bypass" property whose value is an array of 2^31 - 1 items.
    std::vector<char> hugeArrayTree()
    {
        std::vector<char> bytes (8, 0);
        const char tree[] = { 'X', 0, 0x01, 0x01, 'B', 'y', 'p', 'a', 's', 's', 0, 0x01, 0x06, 0x07,
                              0x04, (char) 0xff, (char) 0xff, (char) 0xff, 0x7f, 0x00 };
        bytes.insert (bytes.end(), tree, tree + sizeof (tree));
        return bytes;
    }

    // ...and one with no property and 2^31 - 1 children.
    std::vector<char> hugeChildCountTree()
    {
        std::vector<char> bytes (8, 0);
        const char tree[] = { 'X', 0, 0x00, 0x04, (char) 0xff, (char) 0xff, (char) 0xff, 0x7f };
        bytes.insert (bytes.end(), tree, tree + sizeof (tree));
        return bytes;
    }

    std::vector<char> stateChunk (const std::string& xml)
    {
        std::vector<char> chunk = { 'V', 'C', '2', '!' };
        const auto length = static_cast<uint32> (xml.size());
        for (int i = 0; i < 4; ++i)
            chunk.push_back (static_cast<char> ((length >> (8 * i)) & 0xff));
        chunk.insert (chunk.end(), xml.begin(), xml.end());
        chunk.push_back (0);
        return chunk;
    }

    void checkLongBlocks()
    {
        Instance instance;
        if (! create (instance, 256))
            return check (false, "a component is created and activated");

        check (instance.process (256, 256), "a block of the announced maximum");

        for (const int32 length : { 512, 769, 4096 })
            check (instance.process (length, length), "a block of " + std::to_string (length) + " samples, announced 256");

        check (instance.process (-1, 256), "a block of -1 samples is nothing to process");
        check (instance.process (100, 256), "processing goes on afterwards");
    }

    void checkHostileChunks()
    {
        Instance instance;
        if (! create (instance, 512))
            return check (false, "a component is created and activated");

        instance.process (512, 512);
        const auto before = instance.state();

        const std::pair<const char*, std::vector<char>> cases[] = {
            { "the 23-byte chunk", fromHex ("00000040000000004a5543455072697661746544617461") },
            { "trailer size 64 with nothing before it", withTrailerSize ({}, 64) },
            { "trailer size all ones", withTrailerSize (std::vector<char> (8, 0), ~uint64 { 0 }) },
            { "trailer size 2^63", withTrailerSize (std::vector<char> (8, 0), uint64 { 1 } << 63) },
            { "trailer size one beyond the chunk", withTrailerSize (std::vector<char> (24, 'a'), 25) },
            { "private data declaring a huge array", withTrailerSize (hugeArrayTree(), 20) },
            { "private data declaring a huge child count", withTrailerSize (hugeChildCountTree(), 8) },
        };

        for (const auto& [what, chunk] : cases)
        {
            instance.restore (chunk);
            check (instance.state() == before, std::string (what) + " leaves the state unchanged");
        }

        // Value texts JUCE's number reading would overflow a signed int on (UBSan stops here if
        // one reaches it), in a chunk the processor takes.
        for (const char* text : { "1e99999999999", "0e99999999999", "-1e-99999999999" })
        {
            instance.restore (stateChunk (std::string ("<Parameters PresetName=\"4bars\"><PARAM id=\"DryWet\" value=\"") + text + "\"/></Parameters>"));
            const auto after = instance.state();
            const std::string saved (after.begin(), after.end());
            check (saved.find ("id=\"DryWet\" value=\"100.0\"") != std::string::npos, std::string ("value text ") + text + " takes the default");
        }

        check (instance.process (512, 512), "processing goes on afterwards");
    }

    void writeFile (const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories (path.parent_path());
        std::ofstream (path, std::ios::binary) << text;
    }

    // A name with a stray continuation byte, as a Latin-1 archive unpacked on Linux leaves: JUCE
    // 7.0.5's String sizes its buffer by decoding it and then copies more bytes.
    const std::string unreadableName = "N\x80" + std::string (40, 'n');

    void checkUnreadableFileNames()
    {
        const std::filesystem::path home (std::getenv ("HOME"));
        const auto presets = home / "Documents" / "KOVRIN" / "KOVRIN Flanger";
        const auto settings = home / ".config" / "KOVRIN" / "KOVRIN Flanger";
        const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict></dict></plist>";

        writeFile (presets / "Good.fgprs", document);
        writeFile (presets / (unreadableName + ".fgprs"), document);
        writeFile (settings / (unreadableName + ".settings"), "");
        writeFile (settings / ("KOVRIN Flanger_temp" + unreadableName + ".settings"), "");

        Instance instance;
        if (! create (instance, 512))
            return check (false, "a component is created and activated");

        // A user preset's name in a restored state has the folder listed.
        instance.restore (stateChunk ("<Parameters PresetName=\"GOOD\"/>"));
        const auto after = instance.state();
        check (std::string (after.begin(), after.end()).find ("PresetName=\"GOOD\"") != std::string::npos,
               "a user preset beside a file with an unreadable name is found");

        // A settings write clears the leftover temporaries beside the file; the value is new to it.
        std::filesystem::remove (settings / "KOVRIN Flanger.settings");
        const auto written = PresetSettings::update (juce::File ((settings / "KOVRIN Flanger.settings").string()), "favorites",
                                                     [] (const juce::String&) { return juce::String ("USER/GOOD"); });
        check (written == PresetSettings::Outcome::written, "a settings file beside files with unreadable names is written");
        check (std::filesystem::exists (settings / ("KOVRIN Flanger_temp" + unreadableName + ".settings")),
               "a file with an unreadable name is left alone");
    }

    std::vector<std::string> everythingUnder (const std::filesystem::path& folder)
    {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator (folder))
            paths.push_back (entry.path().string());
        std::sort (paths.begin(), paths.end());
        return paths;
    }

    // Home folders whose names are not UTF-8: JUCE's lookup of the user's folders decodes HOME
    // unchecked, overflowing the heap on the first name (more bytes follow the stray one than its
    // buffer holds) and reading the others as other names. An instance plays and keeps its state
    // without user presets or favourites, and neither makes nor changes a file.
    void checkHomesThatAreNotUtf8()
    {
        const std::string savedHome = std::getenv ("HOME");
        const auto homes = std::filesystem::path (savedHome) / "homes-not-utf8";
        std::filesystem::remove_all (homes);

        const std::pair<const char*, std::string> names[] = {
            { "a lone continuation byte", "h\x80" + std::string (70, 'B') },
            { "a cut sequence", "h\xE2\x82" "BBB" },
            { "a Latin-1 letter", "Jos\xE9" },
        };

        for (const auto& [what, name] : names)
        {
            const auto home = homes / name;
            const auto with = std::string (" with a home folder's name holding ") + what;
            writeFile (home / "Documents" / "KOVRIN" / "KOVRIN Flanger" / "GOOD.fgprs",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict></dict></plist>");
            const auto before = everythingUnder (homes);
            ::setenv ("HOME", home.c_str(), 1);

            {
                Instance instance;
                const bool created = create (instance, 512);
                check (created, "a component is created and activated" + with);
                if (created)
                {
                    check (instance.process (512, 512), "it processes" + with);
                    instance.restore (stateChunk ("<Parameters PresetName=\"ASTRAL\"/>"));
                    const auto state = instance.state();
                    check (std::string (state.begin(), state.end()).find ("PresetName=\"ASTRAL\"") != std::string::npos,
                           "it keeps its state" + with);
                }
            }

            ::setenv ("HOME", savedHome.c_str(), 1);
            check (everythingUnder (homes) == before, "no file is made or changed" + with);
        }
    }
}

int main()
{
    ModuleEntry (nullptr);

    checkLongBlocks();
    checkHostileChunks();
    checkUnreadableFileNames();
    checkHomesThatAreNotUtf8();

    ModuleExit();

    std::printf ("%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
