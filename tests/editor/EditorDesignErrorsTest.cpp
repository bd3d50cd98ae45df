// Designs that ask for what cannot be built: the editor builds everything else.

#include "EditorFixture.h"

#include "editor/flanger/FlangerDesign.h"

using FP = FlangerParameter::Index;

namespace
{
    // The flanger's design with a few descriptions broken on purpose.
    struct BrokenDesign : FlangerDesign
    {
        std::map<int, ControlDescription> getControlDescriptions() override
        {
            auto descriptions = FlangerDesign::getControlDescriptions();
            // A filter pad whose Y is no parameter of the list.
            descriptions[FP::inputFilterFrequency].linkedIndices = { 99 };
            // A control type no builder knows.
            descriptions[FP::inputGain].controlType = 21;
            // A knob linked to a negative index.
            descriptions[FP::delayTime].linkedIndices = { -1 };
            return descriptions;
        }
    };
}

TEST_F (EditorFixture, DescriptionsThatCannotBeBuiltLeaveTheirParametersWithoutControls)
{
    Editor window (processor, std::make_unique<BrokenDesign>(),
                   std::make_unique<ContainerBuilder> ([this] (int index) { return processor.getKernel().meterBuffer (index); }));

    for (const int index : { FP::inputFilterFrequency, FP::inputGain, FP::delayTime })
        EXPECT_EQ (window.controlAt (index), nullptr) << "parameter " << index;

    EXPECT_NE (window.controlAt (FP::delayFeedback), nullptr);
    EXPECT_EQ (window.controls.size(), 27u);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 900, 330));
}
