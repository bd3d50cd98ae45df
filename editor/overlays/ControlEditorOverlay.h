#pragma once

#include "ControlEditorParameter.h"
#include "Overlay.h"

#include <array>
#include <memory>
#include <vector>

// The panel a right click on a control opens: one panel per parameter of the control (two for a
// pad), side by side in the middle of the window.
class ControlEditorOverlay : public Overlay,
                             public ControlEditorParameterDelegate
{
public:
    static constexpr size_t panelCount = 2;

    ControlEditorOverlay();
    ~ControlEditorOverlay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Escape closes the panels without applying anything, wherever in them the focus is.
    bool keyPressed (const juce::KeyPress& key) override;

    void editingFinished() override;

    std::array<std::unique_ptr<ControlEditorParameter>, panelCount> panels;
    // What the panels show now: at most one target per panel.
    std::vector<ControlEditorTarget> entries;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlEditorOverlay)
};
