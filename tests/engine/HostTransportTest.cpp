/*
 * Checks how the flanger's processor copies the host's play-head position into the kernel's
 * transport, read back through getKernel() after each processBlock. A scripted play head lets each
 * test hand the processor a chosen PositionInfo, or none, before a block. The tests cover which
 * fields a block takes or keeps, how a long block is cut into pieces that each see their own
 * advanced position, and that reset or a new prepareToPlay clears what earlier blocks took.
 */
#include "engine/flanger/FlangerProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // A play head that returns whatever the test last stored in position, so a test can change the
    // host's answer between blocks.
    class ScriptedPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return position; }

        // An empty Optional here stands for a host that gives no position at all for the block.
        juce::Optional<PositionInfo> position;
    };
}

TEST (HostTransport, TakesTheFieldsTheHostGivesAndKeepsTheOthers)
{
    FlangerProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    ScriptedPlayHead head;
    processor.setPlayHead (&head);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    const auto& transport = processor.getKernel().transport;

    juce::AudioPlayHead::PositionInfo full;
    full.setBpm (128.0);
    full.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 });
    full.setPpqPosition (16.5);
    full.setIsPlaying (true);
    full.setTimeInSamples (88200);
    full.setLoopPoints (juce::AudioPlayHead::LoopPoints { 4.0, 12.0 });
    head.position = full;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (transport.tempo, 128.0);
    EXPECT_EQ (transport.timeSignatureNumerator, 7.0);
    EXPECT_EQ (transport.timeSignatureDenominator, 8);
    EXPECT_EQ (transport.positionInQuarterNotes, 16.5);
    EXPECT_TRUE (transport.playing);
    EXPECT_EQ (transport.positionInSamples, 88200.0);
    EXPECT_EQ (transport.loopStartInQuarterNotes, 4.0);
    EXPECT_EQ (transport.loopEndInQuarterNotes, 12.0);

    // Only the quarter-note position is set, so the other optional fields are empty and must keep
    // the values the full block gave.
    juce::AudioPlayHead::PositionInfo partial;
    partial.setPpqPosition (17.0);
    head.position = partial;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (transport.tempo, 128.0);
    EXPECT_EQ (transport.timeSignatureDenominator, 8);
    EXPECT_EQ (transport.positionInQuarterNotes, 17.0);
    // isPlaying is a plain bool in PositionInfo rather than an Optional, so the partial info's
    // default false replaces the earlier true.
    EXPECT_FALSE (transport.playing);

    // The play head now answers with no position, so the block takes nothing and the quarter-note
    // position stays at 17.
    head.position = {};
    processor.processBlock (buffer, midi);
    EXPECT_EQ (transport.positionInQuarterNotes, 17.0);

    // With no play head at all the transport keeps what it had.
    processor.setPlayHead (nullptr);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (transport.tempo, 128.0);
}

TEST (HostTransport, LongBlocksAreProcessedInPiecesThatEachSeeTheirOwnPosition)
{
    FlangerProcessor processor;
    // The block size is 10000, so the single block below is longer than one piece.
    processor.prepareToPlay (48000.0, 10000);
    ScriptedPlayHead head;
    processor.setPlayHead (&head);

    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (120.0);
    info.setPpqPosition (8.0);
    info.setTimeInSamples (1000);
    info.setIsPlaying (true);
    head.position = info;

    juce::AudioBuffer<float> buffer (2, 10000);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // The last piece starts 8192 samples in: two quarter notes a second at 120 BPM.
    const auto& transport = processor.getKernel().transport;
    EXPECT_EQ (transport.positionInSamples, 1000.0 + 8192.0);
    // 8192 / 48000 is about 0.1707 s, and at 2 quarter notes a second that is about 0.3413, giving
    // about 8.3413.
    EXPECT_NEAR (transport.positionInQuarterNotes, 8.0 + 8192.0 / 48000.0 * 2.0, 1.0e-9);
}

TEST (HostTransport, AStartOrAResetForgetsWhatTheHostGaveBefore)
{
    // The first block after a start takes only what the host gives it then, as a new instance's
    // first block does: a tempo or position from before the stop must not come back.
    struct Start
    {
        const char* name;
        // Each start is a plain function that takes the processor, so both kinds of start run
        // through the same loop.
        void (*apply) (FlangerProcessor&);
    };
    const Start starts[] = {
        { "reset", [] (FlangerProcessor& p) { p.reset(); } },
        { "new preparation", [] (FlangerProcessor& p) { p.prepareToPlay (44100.0, 256); } },
    };

    for (const auto& start : starts)
    {
        SCOPED_TRACE (start.name);
        FlangerProcessor processor;
        processor.prepareToPlay (44100.0, 256);
        ScriptedPlayHead head;
        processor.setPlayHead (&head);
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;

        juce::AudioPlayHead::PositionInfo full;
        full.setBpm (128.0);
        full.setTimeSignature (juce::AudioPlayHead::TimeSignature { 7, 8 });
        full.setPpqPosition (16.5);
        full.setIsPlaying (true);
        full.setTimeInSamples (88200);
        head.position = full;
        processor.processBlock (buffer, midi);

        start.apply (processor);
        juce::AudioPlayHead::PositionInfo partial;
        partial.setPpqPosition (2.0);
        head.position = partial;
        processor.processBlock (buffer, midi);

        const auto& transport = processor.getKernel().transport;
        // Each expected value is that of a transport that has taken nothing yet, apart from the
        // quarter-note position the partial info gives.
        EXPECT_EQ (transport.tempo, 0.0);
        EXPECT_EQ (transport.timeSignatureNumerator, 0.0);
        EXPECT_EQ (transport.timeSignatureDenominator, 0);
        EXPECT_EQ (transport.positionInQuarterNotes, 2.0);
        EXPECT_FALSE (transport.playing);
        EXPECT_EQ (transport.positionInSamples, 0.0);
    }
}
