#include "EditorFixture.h"

// The whole editor at its default and largest size, for a person to look at.
TEST_F (EditorFixture, GalleryShowsTheWholeEditor)
{
    auto& window = openEditor();
    runAudio();
    tickTimers (window);

    writeGalleryPng (window, "editor-900x330");

    resizeEditor (1350, 495);
    tickTimers (window);
    writeGalleryPng (window, "editor-1350x495");

    const juce::File gallery (KOVRIN_GALLERY_DIR);
    EXPECT_TRUE (gallery.getChildFile ("editor-900x330.png").existsAsFile());
    EXPECT_TRUE (gallery.getChildFile ("editor-1350x495.png").existsAsFile());
}
