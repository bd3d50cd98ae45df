/*
 * Finishes the generic editor for the flanger. Controls are looked up by parameter index and
 * dynamic_cast, so a missing control or one of another type is skipped without error. The
 * constructor sets display flags and reads the current values of the filter type, both sync modes
 * and LFO B's destination, so the window opens in the right state. parameterChanged updates the
 * filter pad at once but only records sync-mode and destination changes. timerCallback applies
 * those on its next tick.
 */
#include "FlangerEditor.h"

#include "FlangerDesign.h"

#include "controls/containers/FilterContainer.h"
#include "controls/views/PeakMeterContainer.h"
#include "controls/containers/RadioContainer.h"
#include "controls/containers/SliderContainer.h"

#include "engine/PluginProcessor.h"
#include "engine/dsp/flanger/FlangerParameterList.h"

#include <cmath>

namespace
{
    using namespace FlangerParameter;

    constexpr int lowShelf = 5;
    constexpr int highPass = 1;

    // The meters read the kernel's buffers.
    std::unique_ptr<ContainerBuilder> makeBuilder (PluginProcessor& processor)
    {
        // The processor is captured by reference, so each meter read asks for its current kernel.
        return std::make_unique<ContainerBuilder> ([&processor] (int index) { return processor.getKernel().meterBuffer (index); });
    }

    std::unique_ptr<PluginDesign> makeDesign (const juce::String& makerWebsite)
    {
        auto design = std::make_unique<FlangerDesign>();
        // The website is set before the design is handed to the base constructor.
        design->makerWebsite = makerWebsite;
        return design;
    }
}

FlangerEditor::FlangerEditor (PluginProcessor& pluginProcessor, const juce::String& makerWebsite)
    : Editor (pluginProcessor, makeDesign (makerWebsite), makeBuilder (pluginProcessor))
{
    if (auto* filterTypes = control<RadioContainer> (inputFilterType))
        filterTypes->buttonLookAndFeel.drawShapeIcons = true;

    if (auto* dryWetSlider = control<SliderContainer> (dryWet))
    {
        // Calling resized makes the narrow layout take effect now instead of at the next resize.
        // The same applies to the polarity radio below.
        dryWetSlider->narrow = true;
        dryWetSlider->resized();
    }

    for (const int shapes : { lfoTypeA, lfoTypeB })
        if (auto* radio = control<RadioContainer> (shapes))
            radio->buttonLookAndFeel.drawShapeIcons = true;

    if (auto* polarityRadio = control<RadioContainer> (polarity))
    {
        polarityRadio->narrow = true;
        polarityRadio->resized();
    }

    if (auto* meter = control<PeakMeterContainer> (lfoAMeter))
        meter->stereo = true;

    // Any destination other than 2 gives a stereo meter, and 2 gives a single bar. The current
    // value is read here because parameterChanged reports only later changes.
    lfoBMeterStereo = currentPlainValue ("LFOBDestination") != 2.0f;
    if (auto* meter = control<PeakMeterContainer> (lfoBMeter))
        meter->stereo = lfoBMeterStereo;

    if (auto* meter = control<PeakMeterContainer> (envelopeMeter))
        meter->stereo = true;

    showFilterType (currentPlainValue ("InputFilterType"));

    for (const int index : { lfoAMeter, lfoBMeter, envelopeMeter })
    {
        if (auto* meter = control<PeakMeterContainer> (index))
        {
            meter->bipolar = true;
            meter->decibels = false;
            meter->narrow = true;
        }
    }

    // Sync mode 0 shows the synced rate knob, and any other value shows the free one.
    lfoAFree = currentPlainValue ("LFOSyncModeA") != 0.0f;
    lfoBFree = currentPlainValue ("LFOSyncModeB") != 0.0f;
    showRateKnobs (lfoSyncRateA, lfoFreeRateA, lfoAFree);
    showRateKnobs (lfoSyncRateB, lfoFreeRateB, lfoBFree);
}

FlangerEditor::~FlangerEditor() = default;

void FlangerEditor::showFilterType (float filterTypeValue)
{
    if (auto* pad = control<FilterContainer> (inputFilterFrequency))
    {
        // NaN rounds to NaN, which is no low shelf.
        pad->filterType = std::round (filterTypeValue) == 0.0f ? lowShelf : highPass;
        pad->needsRepaint = true;
    }
}

void FlangerEditor::showRateKnobs (int syncedRateIndex, int freeRateIndex, bool free)
{
    // Each knob's visibility is set on its own, so a missing control does not stop the other from
    // updating.
    if (auto* synced = controlAt (syncedRateIndex))
        synced->setVisible (! free);

    if (auto* freeRate = controlAt (freeRateIndex))
        freeRate->setVisible (free);
}

void FlangerEditor::parameterChanged (const juce::String& parameterId, float newValue)
{
    // The base handles the change first; the cases below add only what the flanger needs.
    Editor::parameterChanged (parameterId, newValue);

    // A value that is not a number counts as different from 0 and from 2.
    if (parameterId == "InputFilterType")
    {
        showFilterType (newValue);
    }
    else if (parameterId == "LFOSyncModeA")
    {
        lfoAFree = newValue != 0.0f;
        // The knobs are swapped on the next timer tick, not here.
        lfoAModeChanged = true;
    }
    else if (parameterId == "LFOSyncModeB")
    {
        lfoBFree = newValue != 0.0f;
        lfoBModeChanged = true;
    }
    else if (parameterId == "LFOBDestination")
    {
        lfoBMeterStereo = newValue != 2.0f;
        destinationChanged = true;
    }
}

void FlangerEditor::timerCallback()
{
    // Each flag is cleared once applied, so several changes between ticks are applied once, with
    // the latest value.
    Editor::timerCallback();

    if (lfoAModeChanged)
    {
        showRateKnobs (lfoSyncRateA, lfoFreeRateA, lfoAFree);
        lfoAModeChanged = false;
    }

    if (lfoBModeChanged)
    {
        showRateKnobs (lfoSyncRateB, lfoFreeRateB, lfoBFree);
        lfoBModeChanged = false;
    }

    if (destinationChanged)
    {
        // The meter reads lfoBMeterStereo when the tick runs, so it shows the last destination
        // reported.
        if (auto* meter = control<PeakMeterContainer> (lfoBMeter))
            meter->stereo = lfoBMeterStereo;

        destinationChanged = false;
    }
}
