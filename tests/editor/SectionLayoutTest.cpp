// Pages, sections and the page selector laid out on their own, against the worked examples of
// their geometry.

#include "tests/controls/ControlFixture.h"

#include "controls/containers/SliderContainer.h"
#include "editor/Page.h"
#include "editor/PageSelector.h"
#include "editor/Section.h"

using FP = FlangerParameter::Index;

namespace
{
    // Keeps every page index handed to pageSelected, in order, so a test can check both which
    // pages were reported and how many times.
    struct RecordingPageDelegate : PageSelectorDelegate
    {
        void pageSelected (int pageIndex) override { selected.push_back (pageIndex); }
        std::vector<int> selected;
    };
}

class SectionLayoutTest : public ControlFixture
{
protected:
    // A plain control for a parameter, placed in the section as the editor places it.
    UIContainer& put (Section& section, int index, std::vector<bool> sideLines = { false, false })
    {
        // Builds the slider control for the parameter at index, with an empty text and an empty
        // list of strings.
        auto control = std::make_unique<SliderContainer> (parameter (index), "", std::vector<std::string> {});
        control->sideLines = std::move (sideLines);
        section.addAndMakeVisible (*control);
        // The section finds its control for a parameter through containers at that parameter's
        // index, so the layout only places controls registered here.
        section.containers[index] = control.get();
        // The fixture's controls vector keeps the control alive; the section holds only its
        // pointer.
        controls.push_back (std::move (control));
        return *controls.back();
    }
};

TEST_F (SectionLayoutTest, CellsSpanColumnsAndRowsOfTheGrid)
{
    // Two columns of weight 1: A over two rows and both columns, B below it, C beside B after a
    // gap of two rows.
    const int a = FP::dryWet, b = FP::inputGain, c = FP::delayTime;
    Section section ({ { { { a, 2.0f, 0.0f, 2.0f }, { b, 1.0f, 0.0f, 1.0f } }, 1.0f }, { { { c, 1.0f, 2.0f, 1.0f } }, 1.0f } },
                     "Grid", juce::Colour (0xff54bd61), {});
    auto& controlA = put (section, a);
    auto& controlB = put (section, b);
    auto& controlC = put (section, c);

    // The inner area is 150 by 286. The 28-pixel title leaves 258 for three rows of 86. So A's
    // cell is 150 by 172 at (4, 30), each column is 75 wide, and a control without side lines sits
    // 1 pixel inside its cell.
    section.setBounds (0, 0, 158, 290);

    EXPECT_EQ (section.inner, juce::Rectangle<int> (4, 2, 150, 286));
    EXPECT_EQ (section.titleHeight, 28);
    EXPECT_EQ (controlA.getBounds(), juce::Rectangle<int> (5, 31, 148, 170));
    EXPECT_EQ (controlB.getBounds(), juce::Rectangle<int> (5, 203, 73, 84));
    EXPECT_EQ (controlC.getBounds(), juce::Rectangle<int> (80, 203, 73, 84));

    // With a side line the control takes its whole cell.
    controlB.sideLines = { true, false };
    // Changing sideLines does not change the bounds, so resized is called directly to lay the
    // controls out again.
    section.resized();
    EXPECT_EQ (controlB.getBounds(), juce::Rectangle<int> (4, 202, 75, 86));
}

TEST_F (SectionLayoutTest, RowsBeforeLeaveGapsAndTheTitleScalesWithTheSection)
{
    const int first = FP::dryWet, second = FP::inputGain;
    // The first cell takes one row. The second skips one row and spans two, so the grid has four
    // rows.
    Section section ({ { { { first, 1.0f, 0.0f, 1.0f }, { second, 2.0f, 1.0f, 1.0f } }, 1.0f } }, "Gaps", juce::Colour (0xffffa600), {});
    auto& controlFirst = put (section, first);
    auto& controlSecond = put (section, second);

    section.setBounds (0, 0, 100, 300);

    // Four rows of (296 - 29) / 4 = 66: the second cell starts two row units below the first.
    EXPECT_EQ (section.inner.getHeight(), 296);
    EXPECT_EQ (section.titleHeight, 29);
    // 26.1 is 0.9 of the 29-pixel title height.
    EXPECT_FLOAT_EQ (section.title.getFont().getHeight(), 26.1f);
    EXPECT_EQ (section.title.getText(), "GAPS");
    EXPECT_EQ (controlSecond.getY() - controlFirst.getY(), 2 * 66);
    // The second control spans two rows of 66, less the 1-pixel inset at its top and its bottom.
    EXPECT_EQ (controlSecond.getHeight(), 2 * 66 - 2);
}

TEST_F (SectionLayoutTest, AlternatesShareTheirCellStartHiddenAndTakeTheColour)
{
    const int cell = FP::lfoSyncRateA, alternate = FP::lfoFreeRateA, missing = FP::lfoOffsetA;
    const juce::Colour colour (0xffff6759);
    // Missing is in the grid but is never given a control by put, so the layout meets a cell with
    // no control. The alternate is keyed only through the map.
    Section section ({ { { { cell, 1.0f, 0.0f, 1.0f }, { missing, 1.0f, 0.0f, 1.0f } }, 1.0f } }, "Rates", colour,
                     { { cell, { alternate } } });

    EXPECT_TRUE (section.containsKey (cell));
    EXPECT_TRUE (section.containsKey (alternate));
    EXPECT_FALSE (section.containsKey (FP::dryWet));

    auto& shown = put (section, cell);
    auto& other = put (section, alternate);
    // Called after put, since it sets the colour and visibility of the controls already
    // registered.
    section.setUpContainers();
    section.setBounds (0, 0, 120, 200);

    EXPECT_TRUE (shown.isVisible());
    EXPECT_FALSE (other.isVisible());
    EXPECT_EQ (shown.colour, colour);
    EXPECT_EQ (other.colour, colour);
    // The hidden alternate is laid out over its cell, so showing it needs no new layout.
    EXPECT_EQ (other.getBounds(), shown.getBounds());
    EXPECT_FALSE (shown.getBounds().isEmpty());
}

TEST_F (SectionLayoutTest, PageSharesItsWidthByWeight)
{
    std::vector<std::unique_ptr<juce::Component>> children;
    std::vector<PageItem> items;
    for (const float weight : { 6.0f, 9.0f, 9.0f, 4.0f, 3.0f, 3.0f })
    {
        children.push_back (std::make_unique<juce::Component>());
        items.push_back ({ children.back().get(), weight });
    }

    Page page (items, "");
    // The weights sum to 34. Each width is truncated: 900 × 6 / 34 gives 158, and 900 × 9 / 34
    // gives 238. The widths total 897, leaving 3 pixels unused at the right.
    page.setBounds (0, 0, 900, 298);

    const juce::Rectangle<int> expected[] = { { 0, 0, 158, 298 }, { 158, 0, 238, 298 }, { 396, 0, 238, 298 },
                                              { 634, 0, 105, 298 }, { 739, 0, 79, 298 }, { 818, 0, 79, 298 } };
    for (size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ (children[i]->getBounds(), expected[i]) << "item " << i;
}

TEST_F (SectionLayoutTest, PageSelectorButtonsShareTheWidthAndReportTheClickedPage)
{
    RecordingPageDelegate delegate;
    PageSelector selector (&delegate);
    parent.addAndMakeVisible (selector);
    selector.setBounds (0, 0, 302, 30);
    // Page 1 is restored as the toggled button without any call to the delegate.
    selector.setPages ({ "ONE", "TWO", "THREE" }, 1);

    ASSERT_EQ (selector.buttons.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (selector.buttons[static_cast<size_t> (i)]->getBounds(), juce::Rectangle<int> (1 + 100 * i, 1, 100, 28));

    EXPECT_FALSE (selector.buttons[0]->getToggleState());
    EXPECT_TRUE (selector.buttons[1]->getToggleState());
    EXPECT_TRUE (delegate.selected.empty()) << "restoring the page reports nothing";

    click (*selector.buttons[0], { 10, 10 });

    EXPECT_EQ (delegate.selected, std::vector<int> { 0 }) << "only the clicked page is reported";
    EXPECT_TRUE (selector.buttons[0]->getToggleState());
    EXPECT_FALSE (selector.buttons[1]->getToggleState());
    // The selector is local, so it is taken out of the fixture's parent before it is destroyed.
    parent.removeChildComponent (&selector);
}
