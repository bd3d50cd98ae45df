#pragma once

#include "controls/look/CommonLookAndFeel.h"
#include "controls/binding/ControlAttachment.h"
#include "ControlEditorEntry.h"
#include "controls/binding/HostParameter.h"
#include "controls/look/TextRules.h"
#include "UIContainerDelegate.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/dsp/Parameter.h"

#include <memory>
#include <string>
#include <vector>

// Base of every parameter control: a titled component made for one Parameter, with the control
// colour, a dimmed state, optional side lines and the right click that opens the control editor.
class UIContainer : public juce::Component
{
public:
    UIContainer (Parameter* parameter, std::string name);
    ~UIContainer() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Binds the control to the processor's parameter tree.
    virtual void attach (juce::AudioProcessorValueTreeState& tree) = 0;
    virtual void setColour (juce::Colour newColour);
    virtual void setDimmed (bool shouldBeDimmed);
    virtual void applyPendingUpdate() {}

    UIContainerDelegate* delegate = nullptr;
    std::vector<bool> sideLines { false, false };
    juce::Colour colour { 0xff00b8f8 };
    int titleHeight = 24;
    bool showTitle = true;
    bool dimmed = false;
    Parameter* parameter = nullptr;
    std::unique_ptr<juce::Label> title;
    std::unique_ptr<ControlAttachment> attachment;
    std::string name;

protected:
    // True for the second delivery of the same press (see mouseDown).
    bool isRepeatedPress (const juce::MouseEvent& event);

    // A look-and-feel of the subclass's JUCE controls: from now on it takes the control's colour
    // and dimmed flag whenever they change, starting with the current ones.
    void followColourAndDimming (CommonLookAndFeel& lookAndFeel);

    // Binds a JUCE control (slider or button) to the host parameter of this control's Parameter
    // through a JUCE attachment of the given kind, held in `attachment`; without such a host
    // parameter the control stays unbound.
    template <typename Attachment, typename JuceControl>
    void attachToHostParameter (juce::AudioProcessorValueTreeState& tree, JuceControl& control)
    {
        if (parameter == nullptr)
            return;

        if (auto* host = findHostParameter (tree, juce::String (parameter->id)))
            attachment = makeControlAttachment<Attachment> (*host, control, tree.undoManager);
    }

private:
    juce::Time lastPressTime;
    juce::Component* lastPressComponent = nullptr;
    std::vector<CommonLookAndFeel*> styledLookAndFeels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIContainer)
};
