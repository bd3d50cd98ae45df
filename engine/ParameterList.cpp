/*
 * Fills the per-block buffer list from each parameter's smoother, looks parameters up by ID, and
 * creates records whose index equals their position.
 */
#include "ParameterList.h"

void ParameterList::fillBuffers (int n, ParameterBufferList& buffers)
{
    for (auto& parameter : *this)
    {
        // Meters and parameters without a smoother leave their entries untouched.
        if (parameter->isMeter || parameter->smoother == nullptr)
            continue;

        auto& smoother = *parameter->smoother;
        smoother.fill (n);

        const auto index = static_cast<size_t> (parameter->index);
        buffers.ensureIndex (index);
        buffers[index].values = smoother.buffer;
        buffers[index].filled = true;
        buffers[index].constant = smoother.constantFilled;
    }
}

Parameter* ParameterList::findById (const std::string& id) const
{
    for (auto& parameter : *this)
        if (parameter->id == id)
            return parameter.get();

    return nullptr;
}

Parameter& ParameterList::addParameter()
{
    // The new record's index is the size before insertion, so parameter k sits at position k, the
    // same index as its buffer entry.
    emplace_back (std::make_unique<Parameter> (static_cast<int32_t> (size())));
    return *back();
}
