#include <gtest/gtest.h>

extern "C" bool ModuleEntry (void*);
extern "C" bool ModuleExit();

// The program is the module: entered before the first instance and left after the last, as a host
// does with the library it loads. JUCE's message system is the plug-in's own, started by the
// first instance and shut down with the last.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    if (! ModuleEntry (nullptr))
        return 1;

    const int result = RUN_ALL_TESTS();
    ModuleExit();
    return result;
}
