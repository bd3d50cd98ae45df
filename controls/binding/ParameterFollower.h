#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// Follows host parameters of a tree for a control, from whatever thread changes them (the audio
// thread under automation). The tree's callback only stores the new value into an atomic and raises
// the control's repaint flag; the control's timer, on the message thread, takes the flag and reads
// the values. The follower owns its listener registrations and removes them when it stops or is
// destroyed, so it must be declared after the flag it raises: then no callback can outlive
// anything it writes.
class ParameterFollower final : private juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit ParameterFollower (std::atomic<bool>& repaintFlag);
    ~ParameterFollower() override;

    // Follows these IDs of the tree, in this order (their slots). Every slot starts with the
    // parameter's current value but no fresh change. An ID without a host parameter keeps a slot
    // that never changes; following again first stops following the old tree.
    void follow (juce::AudioProcessorValueTreeState& tree, const std::vector<std::string>& ids);

    // Removes the listener registrations; nothing is written after this returns. Safe to repeat.
    void stop();

    bool isFollowing() const noexcept { return tree != nullptr; }

    // The latest value of a slot, as a plain value.
    float latest (size_t slot) const noexcept;

    // True once for each change of the slot since the last call: whether its value is news.
    bool takeFresh (size_t slot) noexcept;

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    struct Slot
    {
        juce::String id;
        std::atomic<float> value { 0.0f };
        std::atomic<bool> fresh { false };
    };

    std::atomic<bool>& repaintFlag;
    juce::AudioProcessorValueTreeState* tree = nullptr;
    std::unique_ptr<Slot[]> slots;
    size_t slotCount = 0;

    JUCE_DECLARE_NON_COPYABLE (ParameterFollower)
};
