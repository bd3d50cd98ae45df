// The editor as a DAW opens it: through the module's VST3 view, in a window of the host's.

#include "FlangerModule.h"
#include "HostedEditor.h"

#include <cmath>

namespace
{
    // The base size is 900 x 330, so a width about 2.727 times the height keeps the view's shape.
    constexpr double ratio = 900.0 / 330.0;

    // What the view answers fits its limits and keeps its ratio to within the rounding of a pixel.
    ::testing::AssertionResult isAllowedSize (juce::Rectangle<int> size)
    {
        const int w = size.getWidth();
        const int h = size.getHeight();

        // The limits are 0.8 and 1.5 times the base size: 720 x 264 up to 1350 x 495.
        if (w < 720 || w > 1350 || h < 264 || h > 495)
            return ::testing::AssertionFailure() << w << "x" << h << " is outside 720x264 .. 1350x495";

        // A size passes if either side is within a pixel of what the other implies. For 1125 x
        // 412, the width implied by 412 is about 1123.6, which is off by 1.4. The height implied
        // by 1125 is 412.5, off by only 0.5, so it passes.
        if (std::abs (w - h * ratio) > 1.0 && std::abs (h - w / ratio) > 1.0)
            return ::testing::AssertionFailure() << w << "x" << h << " is not at the ratio 900/330";

        return ::testing::AssertionSuccess();
    }
}

TEST (HostEditor, OpensAtItsBaseSizeAndResizesWithinItsLimitsAtItsRatio)
{
    auto plugin = loadFlanger();
    ASSERT_NE (plugin, nullptr);

    auto editor = HostedEditor::open (plugin->getInstance());
    ASSERT_NE (editor, nullptr) << "the host finds no editor";
    EXPECT_EQ (editor->getSize(), juce::Rectangle<int> (900, 330));

    // Requests beyond either limit must come back at that limit. 1000 x 330 keeps its height and
    // takes the width that height allows.
    const struct
    {
        int width, height;
        juce::Rectangle<int> expected; // empty: any allowed size
    } requests[] = {
        { 2000, 2000, { 1350, 495 } },
        { 100, 100, { 720, 264 } },
        { 1000, 330, { 900, 330 } },
        { 1350, 495, { 1350, 495 } },
        { 720, 264, { 720, 264 } },
        { 1300, 300, {} },
        { 800, 480, {} },
    };

    for (const auto& r : requests)
    {
        const auto size = editor->requestSize (r.width, r.height);
        EXPECT_TRUE (isAllowedSize (size)) << "asked for " << r.width << "x" << r.height;

        if (! r.expected.isEmpty())
            EXPECT_EQ (size, r.expected) << "asked for " << r.width << "x" << r.height;
    }
}

TEST (HostEditor, ReopensAtTheSizeTheUserLeftItAt)
{
    auto plugin = loadFlanger();
    ASSERT_NE (plugin, nullptr);

    auto editor = HostedEditor::open (plugin->getInstance());
    ASSERT_NE (editor, nullptr);
    const auto resized = editor->requestSize (1125, 412);
    ASSERT_TRUE (isAllowedSize (resized));
    ASSERT_NE (resized, juce::Rectangle<int> (900, 330));
    // The editor closes before reopening on the same instance, so the size it reopens at must come
    // from the instance.
    editor.reset();

    editor = HostedEditor::open (plugin->getInstance());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getSize(), resized);

    // Another instance keeps its own size.
    auto other = loadFlanger();
    ASSERT_NE (other, nullptr);
    auto otherEditor = HostedEditor::open (other->getInstance());
    ASSERT_NE (otherEditor, nullptr);
    // A fresh instance still opens at the base size, so the size is kept per instance.
    EXPECT_EQ (otherEditor->getSize(), juce::Rectangle<int> (900, 330));
}
