#pragma once

#include "Parameter.h"

#include <cstdint>
#include <memory>
#include <vector>

// Per-block view of the smoothed parameters: entry k points at the values of parameter k.
class ParameterBufferList
{
public:
    struct Entry
    {
        const float* values = nullptr;
        bool filled = false;
        // Every value of this block is the same (no glide ran in it): blocks may compute once.
        bool constant = false;
    };

    // Appends empty entries until one for index exists. Allocates only while the list grows.
    void ensureIndex (size_t index)
    {
        if (entries.size() <= index)
            entries.resize (index + 1);
    }

    Entry& operator[] (size_t index) { return entries[index]; }
    const Entry& operator[] (size_t index) const { return entries[index]; }
    size_t size() const noexcept { return entries.size(); }

private:
    std::vector<Entry> entries;
};

// The ordered parameters of one product; owns its records.
class ParameterList : public std::vector<std::unique_ptr<Parameter>>
{
public:
    virtual ~ParameterList() = default;

    // Indices the dice leaves alone.
    virtual std::vector<int64_t> randomiseExcludedIndices() const { return {}; }

    // Turns every continuous parameter's glide into this block's n per-sample values. Returns
    // whether every one of them now rests on its constant, so that another fill for the same n,
    // with no change in between, would have nothing to do.
    bool fillBuffers (int n, ParameterBufferList& buffers);

    // The same for one parameter's smoother (the parameter at this index must have one); returns
    // whether it now rests on its constant.
    bool fillBuffer (size_t index, int n, ParameterBufferList& buffers);

    // Gathers the smoothed parameters for fillBuffers, which otherwise does so (allocating) at its
    // first call; call once the list is set up, away from the audio thread.
    void gatherSmoothed();

    // The first parameter with this ID, or null.
    Parameter* findById (const std::string& id) const;

protected:
    // Creates the record for the next index.
    Parameter& addParameter();

private:
    static bool fillSmoother (ParameterSmoother& smoother, size_t index, int n, ParameterBufferList& buffers);

    // The smoothed parameters' smoothers and indices, gathered at the first fill of the list as set up.
    std::vector<std::pair<ParameterSmoother*, size_t>> smoothed;
    size_t smoothedFromSize = 0;
};
