/*
 * Maps a control type code to a newly built control, first checking that the description supplies
 * enough linked parameters, labels or values for it. Linked parameters are taken by position, so
 * the order of a description's linked indices decides which parameter each part of a control
 * edits. The peak meter and the glowmoth view also receive a copy of the builder's meter buffer
 * lookup. Every failed check and every unknown code gives null, which the editor skips.
 */
#include "ContainerBuilder.h"

#include "controls/containers/ADSRContainer.h"
#include "controls/views/CurveSequencerContainer.h"
#include "controls/containers/DoubleFilterContainer.h"
#include "controls/containers/DoubleSliderContainer.h"
#include "controls/containers/DropdownListContainer.h"
#include "controls/views/DustmillViewContainer.h"
#include "controls/containers/FilterContainer.h"
#include "controls/views/GlowmothViewContainer.h"
#include "controls/containers/HourlockXYControlContainer.h"
#include "controls/views/MultiOscilloscopeContainer.h"
#include "controls/containers/MutableContainer.h"
#include "controls/containers/OnOffContainer.h"
#include "controls/views/PhaserViewContainer.h"
#include "controls/containers/RadioContainer.h"
#include "controls/containers/SimpleButtonContainer.h"
#include "controls/containers/SliderContainer.h"
#include "controls/views/WaveshaperViewContainer.h"
#include "controls/containers/XYControlContainer.h"

// Keeps the lookup so each meter and glowmoth view built later gets its own copy.
ContainerBuilder::ContainerBuilder (MeterBufferLookup lookup) : meterLookup (std::move (lookup))
{
}

std::unique_ptr<UIContainer> ContainerBuilder::build (Parameter* parameter, std::string name, uint32_t type,
                                                      std::vector<Parameter*> linked, std::vector<std::string> labels,
                                                      std::vector<float> values)
{
    // True when at least count linked parameters are present; extra ones are accepted, e.g. needs
    // (2) holds for three linked parameters and fails for one.
    const auto needs = [&linked] (size_t count) { return linked.size() >= count; };

    switch (type)
    {
        case 0:
            return std::make_unique<SliderContainer> (parameter, std::move (name), std::move (labels));

        case 1:
            // The values are the three segment colours, as ARGB bit patterns.
            if (! needs (1) || values.size() < 3)
                return nullptr;
            // Only the first linked parameter is used, while the whole values vector is passed,
            // extras included.
            return std::make_unique<DoubleSliderContainer> (parameter, linked[0], std::move (name), values);

        case 2:
            return std::make_unique<KnobContainer> (parameter, std::move (name), std::move (labels));

        case 3:
            // The first label names the curve the knob draws; the knob never shows value texts.
            if (labels.empty())
                return nullptr;
            // Only the first label reaches the knob; any further labels are dropped.
            return std::make_unique<WaveformKnobContainer> (parameter, std::move (name), std::move (labels.front()));

        case 4:
            return std::make_unique<OnOffContainer> (parameter, std::move (name), std::move (labels));

        case 5:
            return std::make_unique<SimpleButtonContainer> (parameter, std::move (name));

        case 6:
            if (! needs (1))
                return nullptr;
            return std::make_unique<XYControlContainer> (parameter, linked[0], std::move (name));

        case 7:
            if (! needs (2))
                return nullptr;
            return std::make_unique<HourlockXYControlContainer> (parameter, linked[0], linked[1], std::move (name));

        case 8:
            if (! needs (1))
                return nullptr;
            return std::make_unique<FilterContainer> (parameter, linked[0], std::move (name));

        case 9:
            if (! needs (5))
                return nullptr;
            // Unlike most cases, the whole linked list is passed rather than single entries.
            return std::make_unique<DoubleFilterContainer> (parameter, linked, std::move (name));

        case 10:
            return std::make_unique<RadioContainer> (parameter, std::move (name), std::move (labels));

        case 11:
        {
            // Built as its concrete type so the lookup can be set before it is returned as a
            // UIContainer.
            auto meter = std::make_unique<PeakMeterContainer> (parameter, std::move (name));
            meter->meterLookup = meterLookup;
            return meter;
        }

        case 12:
            // Labels are copied, not moved; for this code the editor fills empty labels from the
            // parameter's choice names.
            return std::make_unique<DropdownListContainer> (parameter, std::move (name), labels);

        case 13:
            return std::make_unique<MultiOscilloscopeContainer> (parameter, std::move (name));

        case 14:
            return std::make_unique<DustmillViewContainer> (parameter, std::move (name));

        case 15:
            // Fifteen linked levels after the container's own; the form with shapes has 31.
            if (! needs (CurveSequencerContainer::stepCount - 1))
                return nullptr;
            // The linked list is moved whole, so the container also receives any parameters beyond
            // the minimum.
            return std::make_unique<CurveSequencerContainer> (parameter, std::move (linked), std::move (name));

        case 16:
            if (! needs (2))
                return nullptr;
            // linked[0] becomes the vertical-drag parameter and linked[1] the horizontal one,
            // following the view's constructor order.
            return std::make_unique<WaveshaperViewContainer> (parameter, std::move (name), linked[0], linked[1]);

        case 17:
            if (! needs (1))
                return nullptr;
            return std::make_unique<PhaserViewContainer> (parameter, linked[0], std::move (name));

        case 18:
        {
            if (! needs (2))
                return nullptr;

            // The container's own parameter goes first, so with two linked parameters the
            // container gets three, in description order.
            std::vector<Parameter*> all { parameter };
            all.insert (all.end(), linked.begin(), linked.end());
            return std::make_unique<MutableContainer> (std::move (all), std::move (name));
        }

        case 19:
            if (! needs (3))
                return nullptr;
            // Needs at least three linked parameters beside its own; all of them are passed.
            return std::make_unique<ADSRContainer> (parameter, linked, std::move (name));

        case 20:
        {
            auto view = std::make_unique<GlowmothViewContainer> (parameter, std::move (name));
            view->meterLookup = meterLookup;
            return view;
        }

        // Any code above 20, including a negative description code cast to unsigned, gives null.
        default:
            return nullptr;
    }
}
