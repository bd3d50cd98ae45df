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

    // Turns every continuous parameter's glide into this block's n per-sample values.
    void fillBuffers (int n, ParameterBufferList& buffers);

    // The first parameter with this ID, or null.
    Parameter* findById (const std::string& id) const;

protected:
    // Creates the record for the next index.
    Parameter& addParameter();
};
