/*
 * Hosts the Calf flanger through lilv so the benchmarks can time it beside our kernel. load()
 * builds a Host: it loads every installed LV2 bundle, instantiates the plug-in with a URID map
 * feature, and walks the ports. Along the way it keeps the first two audio inputs and outputs,
 * connects control ports to values from controlsFor and connects atom ports to per-port sequence
 * buffers, then activates. process() resets the event buffers, reconnects the audio ports to the
 * caller's buffers and runs one block. Host's destructor releases the instance before the world.
 */
#include "CalfFlanger.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
    constexpr const char* calfFlangerUri = "http://calf.sourceforge.net/plugins/Flanger";

    struct ControlSetting
    {
        const char* symbol;
        float value;
    };

    // Our "4bars" sweeps both channels' delays in phase, once in four bars at 120 bpm (0.125 Hz),
    // between about 1 and 6 ms, with 0.85 feedback and the wet signal at 81 %. The worst case
    // sweeps a 1/32 note (16 Hz) with the channels a quarter cycle apart over most of the delay
    // line, with 0.97 feedback, after an input gain of -6 dB.
    std::vector<ControlSetting> controlsFor (const std::string& setting)
    {
        std::vector<ControlSetting> controls { { "min_delay", 1.0f }, { "mod_depth", 3.0f }, { "mod_rate", 0.125f },
                                               { "feedback", 0.85f }, { "stereo", 0.0f }, { "amount", 0.81f },
                                               { "dry", 1.0f }, { "on", 1.0f }, { "lfo", 1.0f } };
        // The worst-case entries come after the defaults, and load's loop keeps the last match for
        // a symbol, so they override; mod_rate, for instance, ends at 16 rather than 0.125.
        if (setting == "worst")
            controls.insert (controls.end(), { { "min_delay", 0.1f }, { "mod_depth", 10.0f }, { "mod_rate", 16.0f },
                                               { "stereo", 90.0f }, { "feedback", 0.97f }, { "level_in", 0.5f } });
        return controls;
    }

    // The URID map feature: URIs numbered in order of first use.
    struct UridMap
    {
        std::map<std::string, LV2_URID> ids;
        // The handle is this, so the feature is only valid while this UridMap stays where it is;
        // Host holds it inside a heap object that is never moved.
        LV2_URID_Map feature { this, &UridMap::map };

        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& ids = static_cast<UridMap*> (handle)->ids;
            const auto found = ids.find (uri);
            if (found != ids.end())
                return found->second;
            // IDs start at 1 because LV2 reserves 0; size() + 1 before the insertion gives the
            // next one, so the second new URI gets 2.
            const auto id = static_cast<LV2_URID> (ids.size() + 1);
            ids.emplace (uri, id);
            return id;
        }
    };

    // An atom sequence port's buffer.
    struct alignas (8) EventBuffer
    {
        LV2_Atom_Sequence sequence {};
        // Body space after the sequence header, which the output size offered in process() counts;
        // input sequences use none of it.
        uint8_t room[4096] {};
    };
}

struct CalfFlanger::Host
{
    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    UridMap urids;
    // Points at urids.feature in the same Host, so the feature lives exactly as long as the Host.
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    std::vector<float> controls;
    uint32_t inputPorts[2] {};
    uint32_t outputPorts[2] {};
    std::vector<uint32_t> inputEventPorts, outputEventPorts;
    // Indexed by port number and sized once in load, so only atom ports' entries are used; it is
    // never resized afterwards, which keeps the addresses given to connect_port valid (the same
    // holds for controls).
    std::vector<EventBuffer> events;

    ~Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        if (world != nullptr)
            lilv_world_free (world);
    }
};

std::unique_ptr<CalfFlanger> CalfFlanger::load (double sampleRate, const std::string& setting)
{
    auto host = std::make_unique<Host>();
    host->world = lilv_world_new();
    lilv_world_load_all (host->world);

    LilvNode* uri = lilv_new_uri (host->world, calfFlangerUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (host->world), uri);
    lilv_node_free (uri);
    // Null where the Calf bundle is missing; the Host built so far is released by its destructor,
    // which frees the world.
    if (plugin == nullptr)
        return nullptr;

    const LV2_Feature* features[] = { &host->mapFeature, nullptr };
    host->instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    if (host->instance == nullptr)
        return nullptr;

    const uint32_t portCount = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (portCount), minimums (portCount), maximums (portCount);
    // lilv reports NaN for ports without a declared default, which the check below replaces with
    // 0.
    lilv_plugin_get_port_ranges_float (plugin, minimums.data(), maximums.data(), defaults.data());
    host->controls.assign (portCount, 0.0f);
    host->events.resize (portCount);

    LilvNode* audioClass = lilv_new_uri (host->world, LILV_URI_AUDIO_PORT);
    LilvNode* controlClass = lilv_new_uri (host->world, LILV_URI_CONTROL_PORT);
    LilvNode* inputClass = lilv_new_uri (host->world, LILV_URI_INPUT_PORT);
    LilvNode* atomClass = lilv_new_uri (host->world, LV2_ATOM__AtomPort);
    // Written into each atom port's header so the plug-in reads the buffer as a sequence.
    const auto sequenceType = UridMap::map (&host->urids, LV2_ATOM__Sequence);
    int audioInputs = 0, audioOutputs = 0;

    for (uint32_t index = 0; index < portCount; ++index)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);
        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            // Audio ports beyond two per direction stay unconnected; fewer than two makes load
            // fail below.
            if (isInput && audioInputs < 2)
                host->inputPorts[audioInputs++] = index;
            else if (! isInput && audioOutputs < 2)
                host->outputPorts[audioOutputs++] = index;
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            float value = std::isnan (defaults[index]) ? 0.0f : defaults[index];
            for (const auto& control : controlsFor (setting))
                if (symbol == control.symbol)
                    value = control.value;
            host->controls[index] = value;
            lilv_instance_connect_port (host->instance, index, &host->controls[index]);
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            auto& buffer = host->events[index];
            buffer.sequence.atom.type = sequenceType;
            (isInput ? host->inputEventPorts : host->outputEventPorts).push_back (index);
            lilv_instance_connect_port (host->instance, index, &buffer);
        }
    }

    for (auto* node : { audioClass, controlClass, inputClass, atomClass })
        lilv_node_free (node);

    // Tested after the nodes are freed so every path releases them; returning null also frees the
    // instance through Host's destructor.
    if (audioInputs != 2 || audioOutputs != 2)
        return nullptr;

    // Activated only after control and event ports are connected; audio ports are connected per
    // block in process.
    lilv_instance_activate (host->instance);
    return std::unique_ptr<CalfFlanger> (new CalfFlanger (std::move (host)));
}

CalfFlanger::CalfFlanger (std::unique_ptr<Host> h) : host (std::move (h)) {}

CalfFlanger::~CalfFlanger() = default;

void CalfFlanger::process (const float* const* input, float* const* output, int numSamples)
{
    // Event ports: an empty sequence in, the whole room offered out, as an LV2 host does each run.
    for (auto index : host->inputEventPorts)
        host->events[index].sequence.atom.size = sizeof (LV2_Atom_Sequence_Body);
    // Offers the whole buffer minus the atom header: with a 16-byte sequence header and 4096 bytes
    // of room, that is 4112 − 8 = 4104 bytes.
    for (auto index : host->outputEventPorts)
        host->events[index].sequence.atom.size = sizeof (EventBuffer) - sizeof (LV2_Atom);

    for (int c = 0; c < 2; ++c)
    {
        // lilv takes a non-const pointer, and LV2 plug-ins only read input ports. Reconnecting on
        // each call lets each block use different buffers.
        lilv_instance_connect_port (host->instance, host->inputPorts[c], const_cast<float*> (input[c]));
        lilv_instance_connect_port (host->instance, host->outputPorts[c], output[c]);
    }
    lilv_instance_run (host->instance, static_cast<uint32_t> (numSamples));
}
