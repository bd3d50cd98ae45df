#pragma once

#include <string>

struct Parameter;

// The range and ID of a linked parameter, kept by controls that set it and match its callbacks.
struct ParameterBounds
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::string id;
};

ParameterBounds boundsOf (const Parameter* parameter);
