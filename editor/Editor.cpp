/*
 * Builds the plug-in window from a design: one control per kernel parameter, placed into the
 * sections that name it, then the header, the pages, a page selector and three hidden overlays
 * stacked above them. The constructor's order matters, because controls must exist before sections
 * set up their containers, before host parameters are followed and before rules are bound. Host
 * parameter changes arrive from other threads only as values stored by a follower; an 83 ms timer
 * turns them into calls on the message thread, along with restored state, the preset name, rules
 * and pending control updates. Window size and selected page live in the processor, so a reopened
 * editor keeps them.
 */
#include "Editor.h"

#include "Section.h"

#include "engine/PluginProcessor.h"

#include <algorithm>
#include <cmath>

// The design must be set up before its rules are copied and its header is read, and controls must
// all be placed before the follower and the rule binding start.
Editor::Editor (PluginProcessor& pluginProcessor, std::unique_ptr<PluginDesign> pluginDesign,
                std::unique_ptr<ContainerBuilder> builder)
    : juce::AudioProcessorEditor (pluginProcessor),
      processor (pluginProcessor),
      design (std::move (pluginDesign)),
      controlEditorOverlay (std::make_unique<ControlEditorOverlay>()),
      pageSelector (std::make_unique<PageSelector> (this))
{
    // The editor fills its whole area: nothing behind it needs painting.
    setOpaque (true);
    stylePageSelector();

    design->setUp (processor.productIdentifier);
    enableRules = design->getEnableRules();
    visibilityRules = design->getVisibilityRules();

    auto& header = *design->header;
    // The browser's category buttons start from the filter the processor kept.
    header.presetBrowser->categoriesSelector.setSelection (processor.categoryFilter);

    buildControls (*builder);

    for (auto* section : sections())
        section->setUpContainers();

    header.processor = &processor;
    header.delegate = this;

    // The builder is only needed while controls are built.
    builder.reset();
    // 83 ms gives about twelve ticks a second for every deferred update.
    startTimer (83);

    // Takes a state the processor restored before the editor opened; otherwise selects the current
    // preset.
    if (processor.stateRestored.load())
        handOverRestoredState();
    else
        selectCurrentPreset();

    addAndMakeVisible (header);
    addPages();

    // Above the pages, the about panel topmost.
    addChildComponent (*controlEditorOverlay);
    // Children added later sit above earlier ones, so the about overlay covers the browser, which
    // covers the control editor; all three start hidden.
    addChildComponent (*header.presetBrowser);
    addChildComponent (*header.aboutOverlay);

    std::vector<PresetGroup*> groups;
    // The browser gets raw pointers; the processor keeps owning the groups.
    for (auto& group : processor.groups)
        groups.push_back (group.get());
    header.presetBrowser->setGroups (std::move (groups));
    header.setPresetList (processor.filteredPresets());

    followHostParameters();
    bindRules();
    // Setting the size calls resized, but initialised is still false, so that size is not stored
    // as the user's.
    setSizeLimitsAndSize();

    refreshPresetList();
    initialised = true;
}

void Editor::stylePageSelector()
{
    auto& look = pageSelector->buttonLookAndFeel;
    look.useCustomColours = true;
    look.textOnColour = juce::Colour (0xff1d1d1d);
    look.textOffColour = juce::Colour (0xffffffff);
    look.boxOnColour = juce::Colour (0xffeee2df);
    look.boxOffColour = juce::Colour (0xff00b8f8);
    look.squareBox = false;
    look.outlineWhenOff = false;
    look.gradientWhenOff = true;
}

std::vector<Section*> Editor::sections() const
{
    std::vector<Section*> result;

    for (auto* page : design->pages)
        for (const auto& item : page->items)
            if (auto* section = dynamic_cast<Section*> (item.component))
                result.push_back (section);

    return result;
}

void Editor::addPages()
{
    std::vector<std::string> pageNames;
    for (auto* page : design->pages)
    {
        addAndMakeVisible (*page);
        pageNames.push_back (page->name);
    }

    // A single page gets no selector, and resized then gives the selector no height either.
    if (design->pages.size() >= 2)
    {
        pageSelector->setPages (pageNames, processor.selectedPage);
        addAndMakeVisible (*pageSelector);
    }

    // A stored page outside the range hides every page.
    for (size_t i = 0; i < design->pages.size(); ++i)
        design->pages[i]->setVisible (static_cast<int> (i) == processor.selectedPage);
}

void Editor::followHostParameters()
{
    // Every control and record the changes reach exists now. The follower only stores values and
    // raises the header's flag; the timer does the rest on the message thread.
    for (auto& parameter : processor.getKernel().getParameters())
        if (! parameter->isMeter && findHostParameter (processor.valueTreeState, juce::String (parameter->id)) != nullptr)
            hostParameterIds.push_back (parameter->id);

    follower = std::make_unique<ParameterFollower> (design->header->parameterChangedFlag);
    follower->follow (processor.valueTreeState, hostParameterIds);
}

void Editor::setSizeLimitsAndSize()
{
    // Resizable by the host (limits that differ) and by a corner resizer, at the design's ratio.
    setResizable (false, true);

    const auto baseWidth = static_cast<float> (design->baseWidth);
    const auto baseHeight = static_cast<float> (design->baseHeight);
    // E.g. a 1000 by 600 base with scales 0.5 and 2 allows 500 by 300 up to 2000 by 1200, at a
    // ratio of 1000 to 600.
    setResizeLimits (static_cast<int> (design->minimumScale * baseWidth), static_cast<int> (design->minimumScale * baseHeight),
                     static_cast<int> (design->maximumScale * baseWidth), static_cast<int> (design->maximumScale * baseHeight));
    getConstrainer()->setFixedAspectRatio (static_cast<double> (baseWidth / baseHeight));

    // The size the user left the last editor of this instance at.
    if (processor.editorSizeSaved)
    {
        setSize (static_cast<int> (processor.editorWidth), static_cast<int> (processor.editorHeight));
        return;
    }

    // First opening: the base size, recorded as saved so later editors of this instance reuse it.
    setSize (design->baseWidth, design->baseHeight);
    processor.editorWidth = baseWidth;
    processor.editorHeight = baseHeight;
    processor.editorSizeSaved = true;
}

Editor::~Editor()
{
    // Nothing reaches the editor from another thread after this.
    follower.reset();
    stopTimer();

    // Controls go before the design, so each control leaves its section while the section still
    // exists.
    controls.clear();
    enableRules.clear();
    visibilityRules.clear();
    design.reset();
    pageSelector.reset();
    controlEditorOverlay.reset();
}

void Editor::buildControls (ContainerBuilder& builder)
{
    auto& parameters = processor.getKernel().getParameters();

    for (auto& parameter : parameters)
    {
        const int index = parameter->index;

        // A parameter the design does not describe gets a default control that no section shows.
        auto found = design->controlDescriptions.find (index);
        // The emplaced default stays in the design's map and has type 0 and no linked indices.
        if (found == design->controlDescriptions.end())
            found = design->controlDescriptions.emplace (index, ControlDescription()).first;

        const auto& description = found->second;

        std::vector<Parameter*> linked;
        bool linkedInList = true;

        for (const int linkedIndex : description.linkedIndices)
        {
            // Any bad linked index drops the whole control, not just that link.
            if (linkedIndex < 0 || static_cast<size_t> (linkedIndex) >= parameters.size())
            {
                // A design naming a parameter that does not exist is a programming error.
                jassertfalse;
                linkedInList = false;
                break;
            }

            linked.push_back (parameters[static_cast<size_t> (linkedIndex)].get());
        }

        if (! linkedInList)
            continue;

        auto labels = description.labels;
        // A dropdown (code 12) without labels from the design lists its parameter's choice names
        // instead.
        if (description.controlType == 12 && labels.empty() && parameter->choices != nullptr)
            for (const auto& choice : *parameter->choices)
                labels.push_back (choice.name);

        auto control = builder.build (parameter.get(), description.name, static_cast<uint32_t> (description.controlType),
                                      std::move (linked), std::move (labels), description.values);
        // A null control (unknown code or too few inputs) leaves the parameter without a control.
        if (control == nullptr)
            continue;

        control->attach (processor.valueTreeState);
        control->delegate = this;
        control->sideLines = description.sideLines;

        // The reference is taken before the move, because control is empty afterwards.
        auto& placed = *control;
        controls[index] = std::move (control);
        placeControl (index, placed);
    }
}

void Editor::placeControl (int parameterIndex, UIContainer& control)
{
    // The first section of each page that names the parameter takes the control; a control that no
    // section names is kept but never shown.
    for (auto* page : design->pages)
    {
        for (const auto& item : page->items)
        {
            auto* section = dynamic_cast<Section*> (item.component);
            if (section == nullptr || ! section->containsKey (parameterIndex))
                continue;

            section->addAndMakeVisible (control);
            section->containers[parameterIndex] = &control;
            break;
        }
    }
}

UIContainer* Editor::controlAt (int parameterIndex) const
{
    // Null for a parameter whose control was skipped while building.
    const auto found = controls.find (parameterIndex);
    return found != controls.end() ? found->second.get() : nullptr;
}

void Editor::paint (juce::Graphics& g)
{
    // The editor is opaque, so it must fill every pixel.
    g.fillAll (juce::Colour (0xff1d1d1d));
}

void Editor::resized()
{
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());
    const auto R = referenceHeight;
    const bool severalPages = design->pages.size() >= 2;

    // Heights scale with H against referenceHeight: at H equal to it the header is 40 px and the
    // page selector 30 px, at twice it 80 and 60.
    const float h = H * 40.0f / R;
    const float s = severalPages ? H * 30.0f / R : 0.0f;
    // The bottom strip takes the larger of bottomStripMinimum and H times bottomStripFraction,
    // less 5 px, and only when the processor has one.
    const float b = processor.hasBottomStrip()
                        ? static_cast<float> (std::max (static_cast<double> (bottomStripMinimum),
                                                        static_cast<double> (H * bottomStripFraction)) - 5.0)
                        : 0.0f;

    design->header->setBounds (0, 0, static_cast<int> (W), static_cast<int> (h));

    // H - h - s is truncated to whole pixels before b is taken off, then truncated again.
    const int pageHeight = static_cast<int> (static_cast<float> (static_cast<int> (H - h - s)) - b);
    for (auto* page : design->pages)
        page->setBounds (0, static_cast<int> (s + h), static_cast<int> (W), pageHeight);

    if (severalPages)
        pageSelector->setBounds (0, static_cast<int> (h), static_cast<int> (W), static_cast<int> (s));

    // The overlays cover the page selector and the pages, never the header.
    const juce::Rectangle<int> overlayArea (0, static_cast<int> (h), static_cast<int> (W), static_cast<int> (H - h - b));
    controlEditorOverlay->setBounds (overlayArea);
    design->header->presetBrowser->setBounds (overlayArea);
    design->header->aboutOverlay->setBounds (overlayArea);

    // Sizes set while the editor is built are not the user's.
    if (initialised)
    {
        processor.editorWidth = W;
        processor.editorHeight = H;
    }
}

void Editor::timerCallback()
{
    dispatchParameterChanges();

    // Restored state is checked on every tick, so a state restored while the editor is open is
    // taken over too.
    if (processor.stateRestored.load())
        handOverRestoredState();

    design->header->refreshPresetName();
    applyRules();

    // Controls that only raise a flag when their parameter changes show the change here.
    for (auto& [index, control] : controls)
        control->applyPendingUpdate();
}

void Editor::dispatchParameterChanges()
{
    if (follower == nullptr)
        return;

    // Each slot whose follower reports a fresh value gives one parameterChanged call with that
    // slot's latest value.
    for (size_t slot = 0; slot < hostParameterIds.size(); ++slot)
        if (follower->takeFresh (slot))
            parameterChanged (juce::String (hostParameterIds[slot]), follower->latest (slot));
}

float Editor::currentPlainValue (const juce::String& parameterId) const
{
    // getRawParameterValue gives null for an unknown id, which reads here as 0.
    if (const auto* value = processor.valueTreeState.getRawParameterValue (parameterId))
        return value->load();

    return 0.0f;
}

void Editor::showControlEditor (std::vector<ControlEditorEntry> entries)
{
    std::vector<ControlEditorTarget> kept;

    // Entries without a host parameter (meters) have nothing to edit.
    for (auto& entry : entries)
        if (entry.parameter != nullptr)
            if (auto* host = findHostParameter (processor.valueTreeState, juce::String (entry.parameter->id)))
                kept.push_back ({ host, entry });

    if (kept.empty())
        return;

    // The overlay has two panels; no control of the library hands over more.
    if (kept.size() > ControlEditorOverlay::panelCount)
        kept.erase (kept.begin() + static_cast<std::ptrdiff_t> (ControlEditorOverlay::panelCount), kept.end());

    auto& overlay = *controlEditorOverlay;
    overlay.entries = kept;

    // Counts j down from size - 1 to 0 without wrapping the unsigned index; e.g. one kept entry
    // sets up panel 0 and the next loop hides panel 1.
    for (size_t j = kept.size(); j-- > 0;)
    {
        overlay.panels[j]->setUp (kept[j]);
        overlay.panels[j]->setVisible (true);
    }

    for (size_t j = kept.size(); j < ControlEditorOverlay::panelCount; ++j)
        overlay.panels[j]->setVisible (false);

    // Laid out again now, as the number of visible panels may have changed.
    overlay.resized();
    overlay.setVisible (true);
    overlay.toFront (true);
}

void Editor::pageSelected (int pageIndex)
{
    for (size_t i = 0; i < design->pages.size(); ++i)
        design->pages[i]->setVisible (static_cast<int> (i) == pageIndex);

    // Stored so that addPages opens a later editor on this page.
    processor.selectedPage = pageIndex;
}
