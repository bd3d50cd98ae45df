#pragma once

#include "engine/EffectProcessor.h"

class FlangerProcessor : public EffectProcessor
{
public:
    FlangerProcessor();
    ~FlangerProcessor() override;

    // Defined with the editor, so the engine never includes an editor header.
    juce::AudioProcessorEditor* createEditor() override;
};
