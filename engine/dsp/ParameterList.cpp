/*
 * Turns the parameters' smoothers into per-block buffers and finds parameters by ID. fillBuffers
 * walks a cached list of smoother and index pairs, gathered again whenever the list's size
 * changes, and hands each pair to fillSmoother, which fills the smoother and points buffer entry
 * index at its samples.
 */
#include "ParameterList.h"

bool ParameterList::fillBuffers (int n, ParameterBufferList& buffers)
{
    if (smoothedFromSize != size())
        gatherSmoothed();

    bool resting = true;
    for (const auto& [smoother, index] : smoothed)
        resting = fillSmoother (*smoother, index, n, buffers) && resting;
    return resting;
}

bool ParameterList::fillBuffer (size_t index, int n, ParameterBufferList& buffers)
{
    return fillSmoother (*(*this)[index]->smoother, index, n, buffers);
}

bool ParameterList::fillSmoother (ParameterSmoother& smoother, size_t index, int n, ParameterBufferList& buffers)
{
    // A parameter at rest whose entry already shows its constant costs nothing.
    if (smoother.holdsConstant (n) && index < buffers.size() && buffers[index].values == smoother.buffer)
        return true;

    smoother.fill (n);
    buffers.ensureIndex (index);
    auto& entry = buffers[index];
    entry.values = smoother.buffer;
    entry.filled = true;
    entry.constant = smoother.constantFilled;
    return smoother.constantFilled;
}

void ParameterList::gatherSmoothed()
{
    smoothed.clear();
    for (auto& parameter : *this)
        if (! parameter->isMeter && parameter->smoother != nullptr)
            smoothed.emplace_back (parameter->smoother.get(), static_cast<size_t> (parameter->index));
    smoothedFromSize = size();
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
    // The index is the size before appending, so the new record's index equals its position.
    emplace_back (std::make_unique<Parameter> (static_cast<int32_t> (size())));
    return *back();
}
