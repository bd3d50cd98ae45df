#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A one-line message on the dark background in a red frame, centred, that lets every click through
// to what lies under it: the header's notice over the title, the browser's line under its list and
// the reason SAVE AS refused a name. Hidden while it says nothing.
class MessageLine : public juce::Label
{
public:
    explicit MessageLine (juce::LookAndFeel& lookAndFeel);
    ~MessageLine() override;

    // Shows text; true when the line was hidden until now, so that an owner that makes room for
    // it lays itself out again.
    bool show (const juce::String& text);

    // Empties and hides the line; true when it was shown until now.
    bool clear();

    JUCE_DECLARE_NON_COPYABLE (MessageLine)
};
