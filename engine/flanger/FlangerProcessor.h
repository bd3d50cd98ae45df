#pragma once

#include "../EffectProcessor.h"

class FlangerProcessor : public EffectProcessor
{
public:
    FlangerProcessor();
    ~FlangerProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;
};
