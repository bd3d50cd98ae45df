#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One control of a design: what the editor asks the container builder for, for one parameter.
struct ControlDescription
{
    ControlDescription() = default;

    ControlDescription (std::string controlName, int32_t type, std::vector<int32_t> linked,
                        std::vector<std::string> controlLabels, std::vector<bool> controlSideLines,
                        std::vector<float> controlValues)
        : name (std::move (controlName)),
          controlType (type),
          linkedIndices (std::move (linked)),
          labels (std::move (controlLabels)),
          sideLines (std::move (controlSideLines)),
          values (std::move (controlValues))
    {
    }

    bool operator== (const ControlDescription& other) const
    {
        return name == other.name && controlType == other.controlType && linkedIndices == other.linkedIndices
               && labels == other.labels && sideLines == other.sideLines && values == other.values;
    }

    // Shown upper-cased as the control's title; empty for the meters.
    std::string name;
    // A container type code of ContainerBuilder::build.
    int32_t controlType = 0;
    // Further parameters the control edits besides its own, as indices in the parameter list.
    std::vector<int32_t> linkedIndices;
    // Button texts of a radio group, names of choices, value texts.
    std::vector<std::string> labels;
    // Left, then right.
    std::vector<bool> sideLines { false, false };
    // Per-type settings handed to the control unchanged.
    std::vector<float> values;
};
