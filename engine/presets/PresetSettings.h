#pragma once

#include "FavouriteLines.h"

#include <juce_data_structures/juce_data_structures.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// The per-user settings file that keeps the favourite marks. Every instance of the plug-in, in
// this process and in others (a second host, say), shares it. Each write replaces the file whole
// (AtomicFile), so a reader sees the old file or the new one and needs no lock; a change is read,
// merged and written under one lock, never written from an instance's own old copy. A writer that
// cannot have the lock and has no later chance leaves its changes in a small file of their own
// beside it, which the next writer merges in.
namespace PresetSettings
{
    // JUCE's settings options for the file: its name and folder, and the storage format (JUCE's
    // compressed binary properties) that readShared() takes and update() writes.
    juce::PropertiesFile::Options options (const juce::String& productName);

    enum class Found
    {
        nothing,     // no file there
        settings,    // a settings file, read in full
        unreadable,  // there is something, but it could not be opened or read (permissions, an
                     // I/O error, a folder or a pipe in its place)
        notSettings  // read in full (or larger than any we write), but no settings file
    };

    struct Contents
    {
        Found found = Found::nothing;
        juce::StringPairArray values { false }; // every key of a settings file, in its order
    };

    // The file's contents, shared: as this process last read or wrote them while the file is still
    // that one (its inode, size, modification and change times as they were then), else read
    // afresh, with the changes set aside beside it (setAside) merged in. An unchanged file costs a
    // stat, and a look at its folder. Reads without the lock and never blocks on what is there. A
    // settings file is read in JUCE's binary formats, compressed or not, or its XML format; only a
    // complete one counts (a compressed body that stops short or unpacks beyond any size we
    // write, XML that is unsafe to parse, is notSettings).
    std::shared_ptr<const Contents> readShared (const juce::File& location);

    // How long a change made while the user works waits for the lock. Whoever holds it only reads
    // and writes one file, for a few milliseconds; when the lock stays taken, the change is kept by
    // its instance for the next chance rather than holding up the message thread.
    constexpr std::chrono::milliseconds briefWait { 5 };

    enum class Outcome
    {
        written,    // the file now holds the change
        unchanged,  // the change gave back the value the file holds: nothing written
        busy,       // the lock was not had within the wait: nothing read or written
        unreadable, // the file could not be read: it is left alone, nothing written
        failed,     // the write failed (a full disk, say): the file is as it was
        tooLong     // the file would be longer than a reader takes: nothing written
    };

    // Under the lock that every instance in every process takes for this file: reads the file (as
    // readShared does, the changes set aside beside it merged in, in the order they were made),
    // hands the value stored under key (empty when absent) to change, and stores what change gives
    // back under key, every other key kept, replacing the file whole, packed as JUCE's
    // PropertiesFile packs it in its compressed binary format; the files of the changes set aside
    // are removed once the file holds them. A file that is notSettings is put aside first
    // (putAside) and a new one started. Leftover temporary files of writers killed mid-write are
    // cleared before the write. Nothing is written that a reader would refuse (tooLong). change is
    // not called when the outcome is busy or unreadable; what it gave is stored only when the
    // outcome is written. Waits at most longestWait for the lock.
    Outcome update (const juce::File& location, const juce::String& key,
                    const std::function<juce::String (const juce::String&)>& change,
                    std::chrono::milliseconds longestWait = briefWait);

    // For a writer that cannot have the lock and has no later chance (an instance being released):
    // keeps these changes to the lines of the value under key in a file of their own beside the
    // settings file, written whole, without the lock, for the next update to merge. Readers see
    // them meanwhile. False when the file could not be written (a full disk, say).
    bool setAside (const juce::File& location, const juce::String& key, const std::vector<FavouriteLines::Change>& changes);

    // Moves the file at location to the first free backup name (the file's name plus ".bak", then
    // "(2).bak", "(3).bak"...), never over an existing file, even when other processes put files
    // aside at the same moment. False when nothing could be moved.
    bool putAside (const juce::File& location);

    // The file beside the settings file that processes lock while they change it.
    juce::File lockLocation (const juce::File& location);

    // True for a file left in the settings folder by a writer of the file at location that was
    // killed mid-write: the file's name without its extension, "_temp", hex digits, its extension.
    bool isLeftoverTemporary (const juce::File& file, const juce::File& location);
}
