/*
 * Keeps an atomic copy of each followed parameter's plain value, written by the tree's listener
 * callback on any thread and read by the control's timer. follow fills every slot before it
 * registers, and stop removes the registrations. parameterChanged stores the value, marks the slot
 * fresh and raises the shared repaint flag. takeFresh and latest are the reading side.
 */
#include "ParameterFollower.h"

ParameterFollower::ParameterFollower (std::atomic<bool>& flag) : repaintFlag (flag)
{
}

ParameterFollower::~ParameterFollower()
{
    stop();
}

void ParameterFollower::follow (juce::AudioProcessorValueTreeState& newTree, const std::vector<std::string>& ids)
{
    stop();

    // The slots are complete before the first registration: a callback may come at once.
    slots = std::make_unique<Slot[]> (ids.size());
    slotCount = ids.size();

    for (size_t i = 0; i < slotCount; ++i)
    {
        slots[i].id = juce::String (ids[i]);

        // An ID missing from the tree keeps the slot's initial 0 and is never registered.
        if (auto* host = newTree.getParameter (slots[i].id))
            slots[i].value.store (host->convertFrom0to1 (host->getValue()), std::memory_order_relaxed);
    }

    tree = &newTree;

    for (size_t i = 0; i < slotCount; ++i)
        if (newTree.getParameter (slots[i].id) != nullptr)
            newTree.addParameterListener (slots[i].id, this);
}

void ParameterFollower::stop()
{
    // A follower that isn't following returns here, so a second stop, or the destructor after
    // stop, does nothing.
    if (tree == nullptr)
        return;

    // The tree takes its listener lock here, so a callback still running on another thread has
    // finished when this returns.
    for (size_t i = 0; i < slotCount; ++i)
        tree->removeParameterListener (slots[i].id, this);

    tree = nullptr;
}

float ParameterFollower::latest (size_t slot) const noexcept
{
    // A slot past the end reads as 0.
    return slot < slotCount ? slots[slot].value.load (std::memory_order_relaxed) : 0.0f;
}

bool ParameterFollower::takeFresh (size_t slot) noexcept
{
    // The acquire pairs with the release in parameterChanged, so a slot found fresh also shows the
    // value stored before it.
    return slot < slotCount && slots[slot].fresh.exchange (false, std::memory_order_acquire);
}

void ParameterFollower::parameterChanged (const juce::String& parameterId, float newValue)
{
    for (size_t i = 0; i < slotCount; ++i)
    {
        // An ID listed in two slots updates both.
        if (slots[i].id == parameterId)
        {
            slots[i].value.store (newValue, std::memory_order_relaxed);
            slots[i].fresh.store (true, std::memory_order_release);
        }
    }

    repaintFlag.store (true, std::memory_order_release);
}
