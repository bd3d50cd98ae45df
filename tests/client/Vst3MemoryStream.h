/*
 * Holds a VST3 stream's bytes in a vector that its user fills before a setState or reads after a
 * getState. Reads walk a cursor forward, and writes append at the end and move the cursor there.
 * Seeks clamp the cursor to between zero and the size, so the cursor never passes the end and a
 * read never runs past the bytes.
 */
#pragma once

#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <cstring>
#include <vector>

// A plain in-memory stream for IComponent::setState and getState, for programs that link the
// module's code and drive it through its VST3 interfaces.
class Vst3MemoryStream : public Steinberg::IBStream
{
public:
    explicit Vst3MemoryStream (std::vector<char> initial = {}) : bytes (std::move (initial)) {}
    virtual ~Vst3MemoryStream() = default;

    // Answers only for IBStream and FUnknown, and takes a reference for the caller on success; any
    // other id gets a null object and kNoInterface.
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream::iid) || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            addRef();
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    // Owned by its user, on the stack: references are counted only to be polite.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    // The count starts at 1 and nothing is deleted when it reaches zero; it only moves up and
    // down.
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        // Copies at most what is left after the cursor, and a negative request counts as zero:
        // with 10 bytes, the cursor at 8 and 5 asked, n is 2. At the end it reads 0 and still
        // returns kResultOk.
        const auto n = static_cast<Steinberg::int32> (std::min<size_t> (static_cast<size_t> (std::max (numBytes, 0)), bytes.size() - position));
        std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (n));
        position += static_cast<size_t> (n);
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        const auto* source = static_cast<const char*> (buffer);
        // Appends at the end wherever the cursor is, so a write after a seek back does not
        // overwrite; a negative count appends nothing.
        bytes.insert (bytes.end(), source, source + std::max (numBytes, 0));
        position = bytes.size();
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        using Steinberg::int64;
        // Set counts from 0, Cur from the cursor and any other mode from the end. The sum is
        // clamped to between 0 and the size, so with 10 bytes a seek of -3 from the end gives 7
        // and a seek of 20 from the start gives 10.
        const int64 base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? static_cast<int64> (position) : static_cast<int64> (bytes.size()));
        position = static_cast<size_t> (std::max<int64> (0, std::min<int64> (base + pos, static_cast<int64> (bytes.size()))));
        if (result != nullptr)
            *result = static_cast<int64> (position);
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = static_cast<Steinberg::int64> (position);
        return Steinberg::kResultTrue;
    }

    // Public, so its user reads or replaces the stored bytes directly.
    std::vector<char> bytes;

private:
    size_t position = 0;
    Steinberg::uint32 references = 1;
};
