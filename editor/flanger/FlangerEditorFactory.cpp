#include "FlangerEditor.h"

#include "engine/flanger/FlangerProcessor.h"

// The processor's editor is made here, in the editor's layer: the processor never sees the editor.
juce::AudioProcessorEditor* FlangerProcessor::createEditor()
{
    return new FlangerEditor (*this);
}
