#include "controls/look/IconPaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // The points where the path's sub-paths start and its straight lines end.
    std::vector<juce::Point<float>> corners (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        juce::Path::Iterator it (path);

        while (it.next())
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                points.push_back ({ it.x1, it.y1 });

        return points;
    }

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
        juce::Point<float> point;
        juce::Path::Iterator it (path);

        while (it.next())
        {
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
        const float tolerance = 0.01f;
        if (std::abs (actual.getX() - expected.getX()) < tolerance && std::abs (actual.getY() - expected.getY()) < tolerance
            && std::abs (actual.getRight() - expected.getRight()) < tolerance && std::abs (actual.getBottom() - expected.getBottom()) < tolerance)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << actual.toString() << " is not " << expected.toString();
    }
}

// The die is built for the box it is drawn in, down to the header's smallest button, and centred
// in a box wider than high.
TEST (IconPathsTest, DieIsARoundedSquareWithFivePipsBuiltForItsBox)
{
    struct DieCase
    {
        float width, height;
        juce::Rectangle<float> square;
        std::vector<juce::Point<float>> pips; // where each pip starts: its centre, in this order
    };

    const DieCase cases[] = {
        { 100.0f, 100.0f, { 18.0f, 18.0f, 64.0f, 64.0f }, { { 50, 50 }, { 34, 34 }, { 34, 66 }, { 66, 34 }, { 66, 66 } } },
        { 17.0f, 17.0f, { 3.06f, 3.06f, 10.88f, 10.88f },
          { { 8.5f, 8.5f }, { 5.78f, 5.78f }, { 5.78f, 11.22f }, { 11.22f, 5.78f }, { 11.22f, 11.22f } } },
        { 40.0f, 20.0f, { 13.6f, 3.6f, 12.8f, 12.8f },
          { { 20.0f, 10.0f }, { 16.8f, 6.8f }, { 16.8f, 13.2f }, { 23.2f, 6.8f }, { 23.2f, 13.2f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto path = DicePath().createPath (c.width, c.height);
        const auto starts = subPathStarts (path);

        ASSERT_EQ (starts.size(), 6u); // the square, then the pips
        for (size_t i = 0; i < c.pips.size(); ++i)
        {
            EXPECT_NEAR (starts[i + 1].x, c.pips[i].x, 1.0e-4f) << i;
            EXPECT_NEAR (starts[i + 1].y, c.pips[i].y, 1.0e-4f) << i;
        }

        // The pips lie inside the square, so the square is the whole path's outline.
        EXPECT_TRUE (near (path.getBounds(), c.square));
    }
}

TEST (IconPathsTest, IconsMatchTheirWorkedExamples)
{
    // The user: head from (144, 96) to (336, 288), shoulders from (96, 408) over (240, 288) to (384, 408).
    const auto user = UserPath().createPath (480.0f, 480.0f);
    EXPECT_TRUE (near (user.getBounds(), { 96.0f, 96.0f, 288.0f, 312.0f }));
    EXPECT_EQ (subPathStarts (user).back(), juce::Point<float> (96.0f, 408.0f));
    EXPECT_NEAR (lastPoint (user).x, 384.0f, 1.0e-3f);
    EXPECT_NEAR (lastPoint (user).y, 408.0f, 1.0e-3f);

    // The star is placed by the height alone: centred at (10, 10) in a 40 x 20 box, top at (10, 3).
    const auto star = StarPath().createPath (40.0f, 20.0f);
    const auto starPoints = corners (star);
    ASSERT_EQ (starPoints.size(), 10u);
    EXPECT_NEAR (starPoints[0].x, 10.0f, 1.0e-5f);
    EXPECT_NEAR (starPoints[0].y, 3.0f, 1.0e-5f);
    EXPECT_NEAR (star.getBounds().getCentreX(), 10.0f, 0.01f);

    // The folder.
    const std::vector<juce::Point<float>> folder { { 18, 25 }, { 18, 75 }, { 82, 75 }, { 82, 33 }, { 50, 33 }, { 50, 25 } };
    EXPECT_EQ (corners (PresetPackPath().createPath (100.0f, 100.0f)), folder);
}
