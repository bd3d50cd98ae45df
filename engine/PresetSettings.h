#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// The per-user settings file that keeps the favourite marks. Every instance of the plug-in, in
// this process and in others (a second host, say), shares it: each change is read, merged and
// written under one lock, never written from an instance's own old copy.
namespace PresetSettings
{
    // The options the file is read and written with (JUCE's compressed binary format). Nothing is
    // saved by a timer: update() saves at once, under the lock.
    juce::PropertiesFile::Options options (const juce::String& productName);

    // Reads the file at location afresh and hands the value stored under key (empty when absent) to
    // change; when change gives back another text, that text is stored under key and the file
    // saved, replaced whole so that it is never left half-written, other keys kept. All of it runs
    // under a lock that every instance in every process takes for this file, held only for the
    // read and the write. A file there that cannot be used is put aside as a backup copy first
    // (see backupLocation) and a new one started: not a regular file, too large, a compressed body
    // that unpacks beyond any size we write or stops short, XML that the parser cannot take
    // safely, or anything JUCE cannot read as settings.
    // False when nothing could be read or stored: the lock was not had within a short wait (a
    // moment's work for whoever holds it), an unusable file could not be put aside (it is then
    // left alone, neither read nor overwritten), or the save failed. change has not been called,
    // or what it gave was not stored.
    bool update (const juce::File& location, const juce::String& productName, const juce::String& key,
                 const std::function<juce::String (const juce::String&)>& change);

    // True when there is no file at location, or one that can be read safely and completely.
    bool isUsable (const juce::File& location);

    // Where an unusable settings file is kept: its name plus ".bak", numbered when that exists.
    juce::File backupLocation (const juce::File& location);

    // The file beside the settings file that processes lock while they read and write it.
    juce::File lockLocation (const juce::File& location);
}
