/*
 * Checks that the flanger's audio path never touches the heap. It replaces every global operator
 * new and delete with versions that allocate through malloc or aligned_alloc, free through free,
 * and bump one shared counter. A CountAllocations object zeroes that counter and turns counting on
 * for its own thread until it goes out of scope. Each test therefore builds, prepares and warms up
 * the processor or kernel first, wraps only the calls it checks in a CountAllocations scope, and
 * expects the count to read zero afterwards.
 */
#include "FlangerKernelRig.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counting versions of the global allocation functions. They count only on the thread that
// processes and only while a test asks them to, so the rest of the test program (the preset
// library's worker reading a folder meanwhile included) is unaffected.
namespace
{
    // Starts false on every thread, so a thread counts only while it holds a live
    // CountAllocations.
    thread_local bool counting = false;
    // Atomic with relaxed increments: only the final total is read, after the counted calls have
    // returned.
    std::atomic<long> allocations { 0 };

    void* allocate (std::size_t size)
    {
        if (counting)
            allocations.fetch_add (1, std::memory_order_relaxed);
        // A zero-byte request becomes one byte, so new of size zero still returns a distinct
        // non-null pointer.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting)
            allocations.fetch_add (1, std::memory_order_relaxed);
        const auto a = static_cast<std::size_t> (alignment);
        // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded
        // up: 40 bytes at alignment 32 gives (40 + 31) / 32 * 32 = 64.
        if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
            return p;
        throw std::bad_alloc();
    }

    struct CountAllocations
    {
        // Zeroes the shared count on creation; a second one made while another is live would zero
        // the first's count, and either destructor ends counting for the thread.
        CountAllocations() { allocations = 0; counting = true; }
        ~CountAllocations() { counting = false; }
        long count() const { return allocations.load(); }
    };
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn the bad_alloc from allocate into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every delete form calls std::free and ignores size and alignment, since both allocate and
// allocateAligned take their memory from the C allocator.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

TEST (FlangerAllocation, Processing_allocates_nothing)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    // The processor is prepared for blocks of at most 4096 samples.
    processor->setPlayConfigDetails (2, 2, 48000.0, 4096);
    processor->prepareToPlay (48000.0, 4096);

    // 5000 samples, so the view below can also hand the processor a block longer than it was
    // prepared for.
    juce::AudioBuffer<float> buffer (2, 5000);
    juce::MidiBuffer midi;
    const auto input = noise (5000);

    // Two counted rounds, so allocations made lazily on the first use of any path would fail round
    // 0 and anything that allocates on every use fails both.
    for (int round = 0; round < 2; ++round)
    {
        CountAllocations counter;
        for (int block = 0; block < 48; ++block)
        {
            // Refilled each block so the processor always sees fresh noise rather than its own
            // output.
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, input.data(), 5000);

            // Host blocks of many sizes, one of them longer than the kernel's buffers.
            const int sizes[] = { 1, 3, 4, 64, 511, 4096, 5000 };
            const int length = sizes[block % 7];
            // A two-channel view onto the first length samples, built inside the counted scope, so
            // its construction must not allocate either.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, length);
            auto* parameter = processor->getParameters()[block % processor->getParameters().size()];
            // The parameter cycles by block index and takes values in 0..0.99: block 3 sets (3 *
            // 37) % 100 / 100 = 0.11.
            parameter->setValue (static_cast<float> ((block * 37) % 100) / 100.0f);
            processor->processBlock (view, midi);
        }
        EXPECT_EQ (counter.count(), 0) << "round " << round;
    }
}

TEST (FlangerAllocation, Kernel_allocates_nothing_in_any_mode)
{
    FlangerKernelRig rig (2, 44100.0);
    rig.kernel.transport.tempo = 133.0;
    rig.kernel.transport.playing = true;
    const auto input = noise (4096);
    const std::vector<std::vector<float>> stereo { input, input };
    // One full block before counting, so any first-use setup in the kernel happens outside the
    // counted scope.
    rig.run (stereo, 4096); // warm up

    auto left = input, right = input;
    float* table[2] = { left.data(), right.data() };
    // Input and output share one pointer table, so the kernel processes left and right in place.
    rig.kernel.inputChannels[0] = table;
    rig.kernel.outputChannels[0] = table;

    juce::ScopedNoDenormals noDenormals;
    CountAllocations counter;
    // Six shapes times three destinations gives 18 mode combinations, each processed for 1000 and
    // then 4096 samples.
    for (int shape = 0; shape < 6; ++shape)
    {
        for (int destination = 0; destination < 3; ++destination)
        {
            rig.kernel.discreteParameterChanged (FlangerParameter::lfoTypeA, static_cast<float> (shape));
            // LFO B takes the mirrored shape (shape 0 gives B shape 5), and its sync mode
            // alternates with the destination.
            rig.kernel.discreteParameterChanged (FlangerParameter::lfoTypeB, static_cast<float> (5 - shape));
            rig.kernel.discreteParameterChanged (FlangerParameter::lfoBDestination, static_cast<float> (destination));
            rig.kernel.discreteParameterChanged (FlangerParameter::lfoSyncModeB, static_cast<float> (destination % 2));
            // A glide over 100 samples, so ramping parameter values are processed in each
            // combination too.
            rig.kernel.setParameter (FlangerParameter::envelopeAmount, 50.0f, 100);
            rig.kernel.process (1000);
            rig.kernel.process (4096);
        }
    }
    EXPECT_EQ (counter.count(), 0);
}

TEST (FlangerAllocation, A_reset_allocates_nothing)
{
    // Hosts reset the effect from their own threads when they stop processing, with parameter
    // changes that no block has taken yet.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setPlayConfigDetails (2, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    const auto input = noise (512);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 0, input.data(), 512);
    juce::MidiBuffer midi;
    // One block runs before the parameters change, so reset() meets changes that no block has
    // picked up yet.
    processor->processBlock (buffer, midi);
    for (auto* parameter : processor->getParameters())
        parameter->setValue (0.3f);

    CountAllocations counter;
    // Only reset() is counted; it must take in the pending changes without allocating.
    processor->reset();
    EXPECT_EQ (counter.count(), 0);
}
