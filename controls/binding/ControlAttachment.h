#pragma once

#include <memory>
#include <utility>

// Owns one JUCE parameter attachment (slider or button) behind a common type, so a control can
// hold whichever kind it made and release it before the control it is bound to.
class ControlAttachment
{
public:
    virtual ~ControlAttachment() = default;
};

template <typename Attachment>
class OwnedControlAttachment final : public ControlAttachment
{
public:
    template <typename... Args>
    explicit OwnedControlAttachment (Args&&... args) : attachment (std::forward<Args> (args)...) {}

    Attachment attachment;
};

template <typename Attachment, typename... Args>
std::unique_ptr<ControlAttachment> makeControlAttachment (Args&&... args)
{
    return std::make_unique<OwnedControlAttachment<Attachment>> (std::forward<Args> (args)...);
}
