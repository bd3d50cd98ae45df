/*
 * Checks the icon paths against worked coordinates. Small helpers walk a juce::Path with its
 * iterator to collect sub-path starts, straight-line corners or the final end point, and `near`
 * compares rectangles edge by edge. Each test draws an icon at a given size and matches these
 * points and bounds to fixed numbers.
 */
#include "engine/IconPaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // The points where the path's sub-paths start and its straight lines end.
    std::vector<juce::Point<float>> corners (const juce::Path& path)
    {
        // Only start and line elements add a point, each at its x1, y1. Curves and closes add
        // nothing, so only straight-edged outlines give their full outline here.
        std::vector<juce::Point<float>> points;
        juce::Path::Iterator it (path);

        while (it.next())
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                points.push_back ({ it.x1, it.y1 });

        return points;
    }

    // Collects one point per sub-path: where each moveTo-style start lies, in drawing order.
    std::vector<juce::Point<float>> subPathStarts (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        juce::Path::Iterator it (path);

        while (it.next())
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                points.push_back ({ it.x1, it.y1 });

        return points;
    }

    // Where the path's last segment ends.
    juce::Point<float> lastPoint (const juce::Path& path)
    {
        // Stays (0, 0) if the path has no elements, or only closes.
        juce::Point<float> point;
        juce::Path::Iterator it (path);

        while (it.next())
        {
            // Each element type keeps its end point in a different field: x3, y3 for cubics, x2,
            // y2 for quadratics, x1, y1 for starts and lines. A close carries no point, so the
            // previous end is kept.
            if (it.elementType == juce::Path::Iterator::cubicTo)
                point = { it.x3, it.y3 };
            else if (it.elementType == juce::Path::Iterator::quadraticTo)
                point = { it.x2, it.y2 };
            else if (it.elementType != juce::Path::Iterator::closePath)
                point = { it.x1, it.y1 };
        }

        return point;
    }

    ::testing::AssertionResult near (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
    {
        // Each of the four edges must lie within 0.01 of the expected one. Comparing right and
        // bottom as well as x and y checks the size too.
        const float tolerance = 0.01f;
        if (std::abs (actual.getX() - expected.getX()) < tolerance && std::abs (actual.getY() - expected.getY()) < tolerance
            && std::abs (actual.getRight() - expected.getRight()) < tolerance && std::abs (actual.getBottom() - expected.getBottom()) < tolerance)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << actual.toString() << " is not " << expected.toString();
    }
}

TEST (IconPathsTest, DieIsARoundedSquareWithFivePipsStartingAtTheirCentres)
{
    const auto path = DicePath().createPath (100.0f, 100.0f);
    // The pips start at their centres, in this order; their circles reach 2 around them.
    const std::vector<juce::Point<float>> pips { { 50, 50 }, { 34, 34 }, { 34, 66 }, { 66, 34 }, { 66, 66 } };
    const auto starts = subPathStarts (path);

    // Six starts: index 0 is the square's outline, so pip i is compared with starts[i + 1].
    ASSERT_EQ (starts.size(), 6u); // the square, then the pips
    for (size_t i = 0; i < pips.size(); ++i)
        EXPECT_EQ (starts[i + 1], pips[i]) << i;

    // The rectangle is x, y, width, height. Here 18 + 64 = 82, so the die spans 18..82 on both
    // axes of the 100 box.
    EXPECT_TRUE (near (path.getBounds(), { 18.0f, 18.0f, 64.0f, 64.0f }));
}

TEST (IconPathsTest, IconsMatchTheirWorkedExamples)
{
    // The user: head from (144, 96) to (336, 288), shoulders from (96, 408) over (240, 288) to (384, 408).
    const auto user = UserPath().createPath (480.0f, 480.0f);
    // Right edge 96 + 288 = 384 and bottom 96 + 312 = 408, which are where the shoulders end.
    EXPECT_TRUE (near (user.getBounds(), { 96.0f, 96.0f, 288.0f, 312.0f }));
    EXPECT_EQ (subPathStarts (user).back(), juce::Point<float> (96.0f, 408.0f));
    // Compared within a tolerance because the last segment may be a curve, whose computed end can
    // differ slightly from the exact number.
    EXPECT_NEAR (lastPoint (user).x, 384.0f, 1.0e-3f);
    EXPECT_NEAR (lastPoint (user).y, 408.0f, 1.0e-3f);

    // The star is placed by the height alone: centred at (10, 10) in a 40 x 20 box, top at (10, 3).
    const auto star = StarPath().createPath (40.0f, 20.0f);
    const auto starPoints = corners (star);
    // Ten points from start and line elements, the first being the top tip.
    ASSERT_EQ (starPoints.size(), 10u);
    EXPECT_NEAR (starPoints[0].x, 10.0f, 1.0e-5f);
    EXPECT_NEAR (starPoints[0].y, 3.0f, 1.0e-5f);
    // The centre is at 10, half the height, and not at 20, half the width, so the width plays no
    // part.
    EXPECT_NEAR (star.getBounds().getCentreX(), 10.0f, 0.01f);

    // The folder.
    const std::vector<juce::Point<float>> folder { { 18, 25 }, { 18, 75 }, { 82, 75 }, { 82, 33 }, { 50, 33 }, { 50, 25 } };
    // Vector equality demands the same six corners in this order, with exact float values.
    EXPECT_EQ (corners (PresetPackPath().createPath (100.0f, 100.0f)), folder);
}
