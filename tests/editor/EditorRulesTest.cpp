// Rules by which a design dims or hides controls from parameter values.

#include "EditorFixture.h"

#include "controls/containers/DropdownListContainer.h"
#include "editor/ContainerBuilder.h"
#include "editor/flanger/FlangerDesign.h"

#include <thread>

using FP = FlangerParameter::Index;

namespace
{
    // The flanger's design with rules of a test's choosing.
    struct RuleDesign : FlangerDesign
    {
        // Builds fresh rules on every call and counts the calls, so the test can show the editor
        // asks only once.
        std::vector<std::unique_ptr<EnableRule>> getEnableRules() override
        {
            ++enableRuleCalls;

            std::vector<std::unique_ptr<EnableRule>> rules;

            // No conditions: always holds.
            rules.push_back (std::make_unique<EnableRule> (EnableRule { {}, { FP::lfoOffsetA }, false }));
            // A condition with no accepted value never holds.
            rules.push_back (std::make_unique<EnableRule> (EnableRule { { { "Width", {}, 0 } }, { FP::width }, false }));
            // The free rate matters only while LFO A runs free and its depth is not 0.
            rules.push_back (std::make_unique<EnableRule> (
                EnableRule { { { "LFOSyncModeA", { 1 }, 0 }, { "LFOTypeA", { 0, 1, 2 }, 0 } }, { FP::lfoDepthA }, false }));
            return rules;
        }

        std::vector<std::unique_ptr<VisibilityRule>> getVisibilityRules() override
        {
            ++visibilityRuleCalls;

            std::vector<std::unique_ptr<VisibilityRule>> rules;
            // The value of LFOTypeB picks the one group that shows. 0 shows lfoOffsetB, 1 shows
            // lfoPhaseB and 2 shows lfoDepthB, and the other groups are hidden. A value past the
            // last group, such as 3, hides all three.
            rules.push_back (std::make_unique<VisibilityRule> (
                VisibilityRule { "LFOTypeB", { { FP::lfoOffsetB }, { FP::lfoPhaseB }, { FP::lfoDepthB } }, false, 0 }));
            return rules;
        }

        // These are static because the editor builds its own RuleDesign, out of the test's reach.
        // The test zeroes them before it opens the editor.
        static inline int enableRuleCalls = 0;
        static inline int visibilityRuleCalls = 0;
    };

    class RuleEditor : public Editor
    {
    public:
        // Opens the flanger editor with the rule design and a builder whose meters read the
        // kernel's meter buffers.
        explicit RuleEditor (PluginProcessor& p)
            : Editor (p, std::make_unique<RuleDesign>(),
                      std::make_unique<ContainerBuilder> ([&p] (int index) { return p.getKernel().meterBuffer (index); }))
        {
        }
    };
}

TEST_F (EditorFixture, DesignWithoutRulesDimsAndHidesNothing)
{
    auto& window = openEditor();
    // A single tick applies the rules. The flanger design defines none, so every control stays
    // lit.
    window.timerCallback();

    for (const auto& [index, control] : window.controls)
        EXPECT_FALSE (control->dimmed) << "parameter " << index;
}

TEST_F (EditorFixture, RulesDimAndHideControlsFromParameterValues)
{
    // The starting values already engage each rule before any tick. Mode A 0 fails the sync
    // condition, and type B 1 shows only phase B.
    setPlainValue (FP::lfoSyncModeA, 0.0f);
    setPlainValue (FP::lfoTypeA, 1.0f);
    setPlainValue (FP::lfoTypeB, 1.0f);
    RuleDesign::enableRuleCalls = RuleDesign::visibilityRuleCalls = 0;

    // The rules are applied while the editor is constructed, so the checks below need no tick.
    RuleEditor window (processor);
    const auto dimmed = [&] (int index) { return window.controlAt (index)->dimmed; };
    const auto visible = [&] (int index) { return window.controlAt (index)->isVisible(); };

    EXPECT_FALSE (dimmed (FP::lfoOffsetA)) << "a rule without conditions always holds";
    EXPECT_TRUE (dimmed (FP::width)) << "a condition without accepted values never holds";
    EXPECT_TRUE (dimmed (FP::lfoDepthA)) << "LFO A is synced";
    EXPECT_FALSE (visible (FP::lfoOffsetB));
    EXPECT_TRUE (visible (FP::lfoPhaseB));
    EXPECT_FALSE (visible (FP::lfoDepthB));

    // Each step gives three parameter values and what should follow from them. In the first, mode
    // A 1 and type A 1 meet both conditions, so depth A is lit, and type B 2 shows only depth B.
    const struct
    {
        float syncModeA, typeA, typeB;
        bool depthADimmed;
        bool offsetB, phaseB, depthB;
    } steps[] = {
        { 1.0f, 1.0f, 2.0f, false, false, false, true },
        { 1.0f, 4.0f, 0.0f, true, true, false, false },
        { 0.0f, 0.0f, 3.0f, true, false, false, false }, // no group 3: every index hidden
        { 1.0f, 2.0f, 1.0f, false, false, true, false },
    };

    for (const auto& step : steps)
    {
        // Automation from another thread reaches the rules at the next tick.
        std::thread ([&] {
            setPlainValue (FP::lfoSyncModeA, step.syncModeA);
            setPlainValue (FP::lfoTypeA, step.typeA);
            setPlainValue (FP::lfoTypeB, step.typeB);
        }).join();
        // The other thread only changes values. This tick, on the test's thread, evaluates the
        // rules again.
        window.timerCallback();

        const auto trace = juce::String ("mode A ") + juce::String (step.syncModeA) + ", type A " + juce::String (step.typeA)
                           + ", type B " + juce::String (step.typeB);
        EXPECT_EQ (dimmed (FP::lfoDepthA), step.depthADimmed) << trace;
        EXPECT_EQ (visible (FP::lfoOffsetB), step.offsetB) << trace;
        EXPECT_EQ (visible (FP::lfoPhaseB), step.phaseB) << trace;
        EXPECT_EQ (visible (FP::lfoDepthB), step.depthB) << trace;
        // These rules do not read any of the changed parameters, so their result never moves.
        EXPECT_TRUE (dimmed (FP::width));
        EXPECT_FALSE (dimmed (FP::lfoOffsetA));
    }

    // The editor asked for its rules once, when it opened.
    EXPECT_EQ (RuleDesign::enableRuleCalls, 1);
    EXPECT_EQ (RuleDesign::visibilityRuleCalls, 1);
}

// A control that only raises a flag when its parameter changes (the dropdown list) shows host
// changes at the editor's next tick.
TEST_F (EditorFixture, FlaggedControlsShowHostChangesAtTheNextTick)
{
    auto& window = openEditor();

    // Builds a dropdown for lfoTypeB outside the design and puts it in the editor's control map in
    // place of the opened one. This way only the editor's tick can update it.
    ContainerBuilder builder (kernelMeters());
    auto built = builder.build (parameter (FP::lfoTypeB), "Shape", 12, {}, { "Sine", "Triangle", "Saw", "Ramp", "Square", "Random" }, {});
    auto& list = dynamic_cast<DropdownListContainer&> (*built);
    // Attaching to the value tree state is what lets the list see parameter changes.
    list.attach (processor.valueTreeState);
    window.controls[FP::lfoTypeB] = std::move (built);

    window.timerCallback();
    EXPECT_EQ (list.itemLabel->getText(), "Sine");

    // Value 4 is the fifth label, Square. The list shows it only after the next editor tick.
    std::thread ([this] { setPlainValue (FP::lfoTypeB, 4.0f); }).join();
    window.timerCallback();
    EXPECT_EQ (list.itemLabel->getText(), "Square");
}
