#pragma once

#include <juce_core/juce_core.h>

// windows.h for the files that call the system directly, without its min and max macros (which
// break std::min and JUCE's own) and without the parts of it none of them uses.
#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#endif
