// The module's blocks as a DAW's audio thread runs them, straight through IAudioProcessor::process
// (LeanVst3Plugin): no allocation, no wait for a lock, and the same sound whether the host hands
// over separate, shared or crossed input and output channels.

#include "FlangerModule.h"
#include "LeanVst3Plugin.h"
#include "TestSignal.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <vector>

// This program's allocation and lock functions, which the loaded module binds to as well: they
// count what the test's own thread asks for while a test arms them, and hand everything on to the
// C library. Calls from code outside this program's own (the module's, and the C++ library's
// operator new that the module's objects go through) are counted apart as well, to show that the
// module's calls still arrive here. memalign and posix_memalign are not replaced: nothing this
// program links to calls them, so the linker would not export them to the module anyway.
extern "C" const char __executable_start[], etext[];

namespace
{
    thread_local bool armed = false;
    thread_local long allocations = 0;
    thread_local long lockWaits = 0;
    thread_local long allocationsFromOutside = 0;
    thread_local long lockWaitsFromOutside = 0;

    using LockFunction = int (*) (pthread_mutex_t*);

    // Looked up at the first lock rather than at static initialisation, which other files'
    // initialisers may precede with a lock of their own.
    LockFunction libraryLock()
    {
        static const auto function = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        return function;
    }

    struct Counting
    {
        Counting()
        {
            allocations = lockWaits = allocationsFromOutside = lockWaitsFromOutside = 0;
            armed = true;
        }

        ~Counting() { armed = false; }
    };

    bool outsideThisProgram (const void* caller)
    {
        const auto* address = static_cast<const char*> (caller);
        return address < __executable_start || address >= etext;
    }

    void count (long& calls, long& callsFromOutside, const void* caller)
    {
        if (! armed)
            return;

        ++calls;
        if (outsideThisProgram (caller))
            ++callsFromOutside;
    }

    void countAllocation (const void* caller) { count (allocations, allocationsFromOutside, caller); }
}

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        countAllocation (__builtin_return_address (0));
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        countAllocation (__builtin_return_address (0));
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, size_t size)
    {
        countAllocation (__builtin_return_address (0));
        return __libc_realloc (memory, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        countAllocation (__builtin_return_address (0));
        return __libc_memalign (alignment, size);
    }

    void free (void* memory) { __libc_free (memory); }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        count (lockWaits, lockWaitsFromOutside, __builtin_return_address (0));
        return libraryLock() (mutex);
    }
}

namespace
{
    std::unique_ptr<LeanVst3Plugin> loadLean (int maxBlockSize)
    {
        LeanVst3Plugin::Setup setup;
        setup.sampleRate = 48000.0;
        setup.maxBlockSize = maxBlockSize;
        juce::String error;
        auto plugin = LeanVst3Plugin::load (flangerBundle(), setup, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    // One channel of the stereo test signal, in memory of its own as the lean host hands it over.
    std::vector<float> signal (int length, int channel)
    {
        const auto stereo = testSignal (2, length);
        const auto* samples = stereo.getReadPointer (channel);
        return { samples, samples + length };
    }
}

TEST (HostRealTime, Blocks_allocate_nothing_and_wait_for_no_lock)
{
    constexpr int maxBlock = 512;
    auto plugin = loadLean (maxBlock);
    ASSERT_NE (plugin, nullptr);
    const auto frequency = plugin->findParameter ("InputFilterFrequency");
    ASSERT_TRUE (frequency.has_value());

    auto left = signal (maxBlock, 0), right = signal (maxBlock, 1);
    std::vector<float> outLeft (left.size()), outRight (left.size());
    const float* input[2] = { left.data(), right.data() };
    float* separate[2] = { outLeft.data(), outRight.data() };
    float* inPlace[2] = { left.data(), right.data() };
    // Each output over the other channel's input: the client remaps through its scratch buffers.
    float* crossed[2] = { right.data(), left.data() };

    for (int warmUp = 0; warmUp < 4; ++warmUp)
        ASSERT_TRUE (plugin->process (input, separate, maxBlock));

    // The counters are seen to count what the module asks for: saving the state copies the
    // parameters' tree under the plug-in's locks, all inside the module. Otherwise a module that
    // stopped binding to this program's functions would pass every block below.
    {
        long moduleAllocations = 0, moduleLockWaits = 0;
        {
            const Counting counting;
            ASSERT_GT (plugin->getState().getSize(), 0u);
            moduleAllocations = allocationsFromOutside;
            moduleLockWaits = lockWaitsFromOutside;
        }
        EXPECT_GT (moduleAllocations, 0) << "the module's allocations no longer reach this program's counters";
        EXPECT_GT (moduleLockWaits, 0) << "the module's locks no longer reach this program's counters";
    }

    struct BlockCase
    {
        const char* name;
        int length;
        bool automated;
        float* const* output;
    };
    const BlockCase cases[] = {
        { "one sample", 1, false, separate },
        { "32 samples", 32, false, separate },
        { "odd length, in place", 100, false, inPlace },
        { "announced maximum", maxBlock, false, separate },
        { "crossed channels", maxBlock, false, crossed },
        { "automated, 32 samples", 32, true, separate },
        { "automated, in place", maxBlock, true, inPlace },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        long allocated = 0, waited = 0;
        for (int block = 0; block < 8; ++block)
        {
            if (c.automated)
                plugin->queueChange (*frequency, (block % 2) == 0 ? 0.2 : 0.7);

            const Counting counting;
            ASSERT_TRUE (plugin->process (input, c.output, c.length));
            allocated += allocations;
            waited += lockWaits;
        }

        EXPECT_EQ (allocated, 0);
        // Automated blocks too: the parameters' listeners, whose lists are guarded by locks, hear
        // of the changes on the message thread.
        EXPECT_EQ (waited, 0);
    }
}

TEST (HostRealTime, Separate_shared_and_crossed_channels_sound_the_same)
{
    // Three instances of "4bars" (no random shape: each plays the same from the start) get the
    // same input: in buffers of their own, in place, and with each output over the other
    // channel's input, which the module must not let overwrite an input it still needs.
    constexpr int block = 256;
    auto separate = loadLean (block), shared = loadLean (block), crossed = loadLean (block);
    ASSERT_TRUE (separate != nullptr && shared != nullptr && crossed != nullptr);

    for (int b = 0; b < 40; ++b)
    {
        auto left = signal (block, 0), right = signal (block, 1);
        std::vector<float> outLeft (left.size()), outRight (left.size());
        const float* input[2] = { left.data(), right.data() };
        float* output[2] = { outLeft.data(), outRight.data() };
        ASSERT_TRUE (separate->process (input, output, block));

        auto sharedLeft = left, sharedRight = right;
        float* sharedChannels[2] = { sharedLeft.data(), sharedRight.data() };
        ASSERT_TRUE (shared->process (sharedChannels, sharedChannels, block));

        auto crossedLeft = left, crossedRight = right;
        const float* crossedInput[2] = { crossedLeft.data(), crossedRight.data() };
        float* crossedOutput[2] = { crossedRight.data(), crossedLeft.data() };
        ASSERT_TRUE (crossed->process (crossedInput, crossedOutput, block));

        ASSERT_EQ (sharedLeft, outLeft) << "block " << b;
        ASSERT_EQ (sharedRight, outRight) << "block " << b;
        ASSERT_EQ (crossedRight, outLeft) << "block " << b;
        ASSERT_EQ (crossedLeft, outRight) << "block " << b;
    }
}

TEST (HostRealTime, Automation_a_block_carried_is_in_the_state_saved_right_after_it)
{
    // The automated parameters' listeners hear of a change only on the message thread, which
    // this test never runs: the saved state must hold the values all the same.
    constexpr int block = 256;
    auto lean = loadLean (block);
    ASSERT_NE (lean, nullptr);

    struct Automated
    {
        const char* id;
        double plain;
    };
    const Automated automated[] = {
        { "DryWet", 37.0 },                // plain float
        { "InputFilterFrequency", 1500.0 }, // through the plug-in's converters
        { "LFOTypeA", 3.0 },               // integer
        { "InputFilterType", 1.0 },        // switch
    };

    std::vector<std::pair<const char*, double>> sent;
    for (const auto& a : automated)
    {
        const auto id = lean->findParameter (a.id);
        ASSERT_TRUE (id.has_value()) << a.id;
        const auto normalised = lean->normalisedForPlain (*id, a.plain);
        ASSERT_TRUE (normalised.has_value()) << a.id;
        ASSERT_TRUE (lean->queueChange (*id, *normalised));
        sent.emplace_back (a.id, *normalised);
    }

    auto left = signal (block, 0), right = signal (block, 1);
    const float* input[2] = { left.data(), right.data() };
    float* inPlace[2] = { left.data(), right.data() };
    ASSERT_TRUE (lean->process (input, inPlace, block));

    const auto state = lean->getState();
    ASSERT_GT (state.getSize(), 0u);

    auto restored = loadFlanger();
    ASSERT_NE (restored, nullptr);
    restored->setState (state);
    for (const auto& [id, normalised] : sent)
    {
        SCOPED_TRACE (id);
        auto* parameter = restored->findParameter (id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_NEAR (parameter->getValue(), normalised, 1.0e-4);
    }
}
