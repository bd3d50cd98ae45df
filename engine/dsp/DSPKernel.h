#pragma once

#include "HostTransport.h"
#include "ParameterList.h"
#include "RandomGenerator.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Base of every product's signal engine.
//
// Parameter changes may arrive on any thread while the audio thread processes. They never touch
// the smoothers or the blocks' settings directly: setParameter() posts the latest value into a
// lock-free per-parameter mailbox, and the audio thread applies all pending values at the start
// of its next block. So a ramp is never seen half-written, a newer ramp is never undone by a
// running block, and a discrete setting never changes inside a block.
class DSPKernel
{
public:
    struct RandomPair
    {
        Parameter* parameter = nullptr;
        float value = 0.0f;
    };

    static constexpr int maxBlockLength = ParameterSmoother::bufferLength;

    DSPKernel();
    virtual ~DSPKernel();

    DSPKernel (const DSPKernel&) = delete;
    DSPKernel& operator= (const DSPKernel&) = delete;

    // Narrows a value the dice proposes for a parameter; the base keeps it.
    virtual float randomValue (int index, float value);

    // Sets up the product's blocks for channelCount and sampleRate.
    virtual void prepare() {}

    // Processes one block of 1..maxBlockLength samples.
    virtual void process (int numSamples) { (void) numSamples; }

    // Applies a discrete parameter; runs on the audio thread between blocks (or while not processing).
    virtual void discreteParameterChanged (int index, float value) = 0;

    // Clears the product's signal state, as when the host stops processing: the kernel then sounds
    // as a fresh one with the same parameter values. The base lands every glide on its target at
    // once (a change still waiting in its mailbox too), clears the meters and forgets the host's
    // transport; a product's override calls it first. Never while a block runs (it may run on any
    // thread); allocates nothing.
    virtual void reset();

    // How long the product's output goes on after its input falls silent, in seconds.
    virtual double tailLengthSeconds() const { return 0.0; }

    // Hands a new plain value to the kernel from any thread; it takes effect at the next block,
    // gliding over at least rampSamples samples unless the parameter is discrete or the block is
    // the first after a preparation or a reset (nothing has sounded to glide from).
    virtual void setParameter (uint64_t index, float value, uint64_t rampLength);

    // One random plain value for every parameter but the meters and the excluded ones.
    std::vector<RandomPair> randomise();

    // The kernel preparation run by the processor's prepareToPlay on the set-up thread.
    void prepareToPlay (int numChannels, double hostSampleRate);

    ParameterList& getParameters() const noexcept { return *parameters; }
    uint64_t getRampSamples() const noexcept { return rampSamples.load (std::memory_order_relaxed); }
    bool isPrepared() const noexcept { return prepared; }

    // The meter buffer of a meter parameter (meterValueCount floats), or null when index is no
    // meter or the kernel has not been prepared yet. The address never changes once returned.
    const std::atomic<float>* meterBuffer (int index) const noexcept;

    // Applies every pending parameter change now. The audio thread does this at the start of a
    // block; call it directly only where no block can run at the same time (set-up, tests).
    void applyPendingParameterChanges();

    // Written by the processor before every block; cleared by every preparation and reset, so the
    // first block after a start holds only what the host gives it then.
    HostTransport transport;
    int channelCount = 2;
    double sampleRate = 0.0;

    // The dice's generator, used on the message thread.
    RandomGenerator diceRandom;

protected:
    // Takes ownership of the product's list and sizes the mailboxes and meter storage for it.
    void setParameterList (std::unique_ptr<ParameterList> list);

    // Start of every product's process(): applies pending changes and fills the per-sample values.
    void beginBlock (int numSamples, ParameterBufferList& buffers);

    // Stores a meter value for the message thread to read.
    void writeMeter (int index, int channel, float value) noexcept;

private:
    void applyParameter (uint64_t index, float value, uint64_t rampLength);

    // Takes every change waiting in a mailbox and puts every smoothed parameter on its target.
    void landEveryGlide();

    // Marks a smoothed parameter for the next fill.
    void markMoving (size_t index);

    static constexpr uint64_t emptyMailbox = ~uint64_t { 0 };

    std::unique_ptr<ParameterList> parameters;
    std::atomic<uint64_t> rampSamples { 0 };
    bool prepared = false;
    // Set by a preparation or a reset (never while a block runs); the next block lands every glide.
    bool startPending = false;

    std::unique_ptr<std::atomic<uint64_t>[]> mailboxes;
    // frequencyToNote of each parameter's minimum and maximum, for the note-domain glides.
    std::vector<std::pair<float, float>> noteLimits;
    // One bit per parameter whose mailbox may hold a change, 64 parameters to a word: a block
    // visits only the mailboxes changed since the last one.
    std::unique_ptr<std::atomic<uint64_t>[]> pendingBits;
    size_t pendingWords = 0;

    // The smoothed parameters that may need a fill: changed since the last fill, or still gliding.
    // Every other one rests on the constant its entry shows for a block of restingLength samples
    // in restingIn (0: none does yet, the next fill covers every parameter).
    std::vector<uint32_t> moving;
    std::vector<uint8_t> isMoving;
    int restingLength = 0;
    const ParameterBufferList* restingIn = nullptr;

    std::map<int, std::unique_ptr<std::atomic<float>[]>> meterStorage;
    // The same storage by parameter index (null for other parameters), for the audio thread.
    std::vector<std::atomic<float>*> meterSlots;
    std::atomic<bool> metersPublished { false };
};
