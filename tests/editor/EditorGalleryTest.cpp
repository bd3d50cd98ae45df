#include "EditorFixture.h"

#include "editor/PageSelector.h"

using FP = FlangerParameter::Index;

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

    // The control editor as a right click on the filter pad opens it.
    resizeEditor (900, 330);
    auto& pad = controlOf (FP::inputFilterFrequency);
    click (pad, pad.getLocalBounds().getCentre(), true);
    ASSERT_TRUE (window.controlEditorOverlay->isVisible());
    writeGalleryPng (window, "editor-control-editor");

    const juce::File gallery (KOVRIN_GALLERY_DIR);
    EXPECT_TRUE (gallery.getChildFile ("editor-900x330.png").existsAsFile());
    EXPECT_TRUE (gallery.getChildFile ("editor-1350x495.png").existsAsFile());
}

// The page selector of a design with several pages (the flanger has one, so its window never
// shows it), styled as the editor styles it.
TEST_F (EditorFixture, GalleryShowsThePageSelector)
{
    auto& window = openEditor();
    auto& selector = *window.pageSelector;
    selector.setPages ({ "MAIN", "MODULATION", "SETTINGS" }, 1);
    selector.setSize (900, 24);
    writeGalleryPng (selector, "page-selector");
}
