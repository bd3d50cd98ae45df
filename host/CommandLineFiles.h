#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Files named on the command line, used as the bytes the user gave: a name need not be UTF-8, so
// these paths never become juce::Strings. Errors come back as text for "error: ..." lines, with
// any byte that is not UTF-8 shown as \xNN.
namespace CommandLineFiles
{
    // True when the bytes are well-formed UTF-8, and so may become a juce::String.
    bool isUtf8 (const std::string& bytes);

    // The bytes with every one that is not part of a well-formed UTF-8 sequence written as \xNN.
    std::string printable (const std::string& bytes);

    // Why the path cannot be an output, or empty when it can: it must be a new name in a folder
    // that exists, or a regular file that may be written and is none of the inputs (by any path
    // or link to it). Folders, devices, pipes and sockets are refused.
    std::string outputRefusal (const std::string& output, const std::vector<std::string>& inputs);

    // Replaces the file whole: the bytes go to a temporary file in the same folder, checked,
    // flushed and closed, which is then renamed over the path. On failure the path is left as it
    // was, no temporary remains, and the reason is returned; empty on success.
    std::string replace (const std::string& path, const void* data, size_t size);

    // A descriptor open for reading on a regular file, or -1 with the reason in error. The caller
    // closes it.
    int openRegularFile (const std::string& path, std::string& error);

    // Reads size bytes at offset; false at an error or the file's end.
    bool readAt (int descriptor, uint64_t offset, void* destination, size_t size);

    // The whole of a regular file.
    bool readFile (const std::string& path, juce::MemoryBlock& contents, std::string& error);

    // The working folder, read here rather than by JUCE, which reads its path unchecked; false,
    // with the reason, when that path is not UTF-8 (or cannot be read). JUCE's plug-in hosting
    // asks for it (to name the running program), so no module may be loaded then.
    bool workingFolder (juce::File& folder, std::string& error);

    // A module named on the command line (a path already checked to be UTF-8) as a juce::File,
    // for JUCE's hosting; a relative path is taken from the working folder.
    bool moduleFile (const juce::String& path, juce::File& file, std::string& error);
}
