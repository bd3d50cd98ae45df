#pragma once

#include "controls/views/PeakMeterContainer.h"
#include "controls/UIContainer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Turns the control type code of a control description into a control of the library. It only
// constructs: binding, colouring, placing and the delegate are the editor's work afterwards.
class ContainerBuilder
{
public:
    // Meters it builds find their kernel's buffers through this lookup.
    explicit ContainerBuilder (MeterBufferLookup meterLookup = {});
    virtual ~ContainerBuilder() = default;

    // The control for this code, or null: for an unknown code, or a description that names fewer
    // linked parameters, labels or values than its control needs.
    virtual std::unique_ptr<UIContainer> build (Parameter* parameter, std::string name, uint32_t type,
                                                std::vector<Parameter*> linked, std::vector<std::string> labels,
                                                std::vector<float> values);

private:
    MeterBufferLookup meterLookup;
};
