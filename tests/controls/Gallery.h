#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

// Renders a component on the editor's background into the build tree's gallery (PNG), for a
// person to look at.
inline void writeGalleryPng (juce::Component& component, const juce::String& name)
{
    const juce::File folder (KOVRIN_GALLERY_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1e1e1e));
        component.paintEntireComponent (g, false);
    }

    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat().writeImageToStream (image, stream);
}
