// The header bar in the flanger's editor: its children and layout, the overlays its buttons open,
// the previous and next arrows, the dice, the "*" marker and the links to the maker's site.

#include "EditorFixture.h"
#include "LinkRecorder.h"

#include "controls/look/IconPaths.h"

#include <algorithm>
#include <cmath>
#include <map>

using FP = FlangerParameter::Index;

class PluginHeaderTest : public EditorFixture
{
protected:
    PluginHeader& header() { return *editor->design->header; }
    juce::String currentName() const { return processor.currentPreset != nullptr ? processor.currentPreset->name : juce::String(); }

    void clickMiddle (juce::Component& component) { click (component, component.getLocalBounds().getCentre()); }

    juce::String filteredName (size_t position)
    {
        const auto list = processor.filteredPresets();
        return position < list.size() ? list[position]->name : juce::String();
    }
};

TEST_F (PluginHeaderTest, ShowsTitleArrowsAndDiceLaidOutAroundThePresetBar)
{
    openEditor();
    auto& h = header();
    h.setBounds (0, 0, 900, 40);

    EXPECT_EQ (h.title.getButtonText(), "KOVRIN Flanger  v1.0.2");
    EXPECT_EQ (h.newVersionNotice.getButtonText(), "NEW VERSION AVAILABLE!");
    EXPECT_FALSE (h.newVersionNotice.isVisible());
    EXPECT_EQ (h.newVersionNotice.getParentComponent(), &h);
    EXPECT_EQ (h.presetNameButton.getButtonText(), "4BARS");

    // A header 40 pixels high and 900 wide.
    EXPECT_EQ (h.appLogoButton.getBounds(), juce::Rectangle<int> (2, 4, 32, 32));
    EXPECT_EQ (h.makerLogoButton.getBounds(), juce::Rectangle<int> (862, 4, 32, 32));
    EXPECT_EQ (h.presetBar.getBounds(), juce::Rectangle<int> (338, 4, 224, 32));
    EXPECT_EQ (h.previousArrow.getBounds(), juce::Rectangle<int> (0, 10, 19, 19));
    EXPECT_EQ (h.nextArrow.getBounds(), juce::Rectangle<int> (205, 10, 19, 19));
    EXPECT_EQ (h.presetNameButton.getBounds(), juce::Rectangle<int> (21, 0, 180, 32));
    EXPECT_EQ (h.title.getBounds(), juce::Rectangle<int> (38, 4, 296, 32));
    EXPECT_EQ (h.newVersionNotice.getBounds(), h.title.getBounds());
    EXPECT_EQ (h.diceButton.getBounds(), juce::Rectangle<int> (581, 4, 32, 32));

    // The notice is red, the name dark with a grey outline, the title without a box.
    EXPECT_EQ (h.newVersionNotice.findColour (juce::TextButton::buttonColourId), juce::Colour (0xffff6759));
    EXPECT_EQ (h.presetNameButton.findColour (juce::TextButton::textColourOnId), juce::Colour (0xff808080));
    EXPECT_EQ (h.title.findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
}

// The die is drawn at the button's own size: at the smallest editor its outline is as solid as its
// pips, on every side.
TEST_F (PluginHeaderTest, DieKeepsItsWholeOutlineAtEveryEditorSize)
{
    openEditor();
    auto& dice = header().diceButton;

    for (const auto& [width, height] : { std::pair { 720, 264 }, { 900, 330 }, { 1350, 495 } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        resizeEditor (width, height);
        ASSERT_EQ (dice.getWidth(), dice.getHeight());

        const auto side = static_cast<float> (dice.getWidth());
        const auto image = render (dice);
        const auto square = DicePath().createPath (side, side).getBounds();

        // The strongest coverage of the pixels the stroke crosses at a point of the outline.
        const auto strokeAlpha = [&image] (juce::Point<float> at, bool vertical)
        {
            int strongest = 0;
            for (int offset = -1; offset <= 1; ++offset)
            {
                const auto x = static_cast<int> (at.x) + (vertical ? offset : 0);
                const auto y = static_cast<int> (at.y) + (vertical ? 0 : offset);
                strongest = std::max (strongest, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
            }
            return strongest;
        };

        const float middle = side * 0.5f;
        EXPECT_GE (strokeAlpha ({ square.getX(), middle }, true), 0xc0) << "left side";
        EXPECT_GE (strokeAlpha ({ square.getRight(), middle }, true), 0xc0) << "right side";
        EXPECT_GE (strokeAlpha ({ middle, square.getY() }, false), 0xc0) << "top";
        EXPECT_GE (strokeAlpha ({ middle, square.getBottom() }, false), 0xc0) << "bottom";

        // The middle pip, white and plain to see (a dot this small is spread over a few pixels),
        // and nothing outside the die.
        const auto pip = image.getPixelAt (static_cast<int> (middle), static_cast<int> (middle));
        EXPECT_GE (pip.getAlpha(), 0x80);
        EXPECT_EQ (pip.withAlpha (1.0f), juce::Colour (0xffffffff));
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    }
}

// A preset name too long for its button stays on one line: smaller first, within reason, then cut
// with an ellipsis; the name itself stays whole.
TEST_F (PluginHeaderTest, LongPresetNameStaysOnOneLineShrinksWithinReasonThenEndsWithAnEllipsis)
{
    openEditor();
    resizeEditor (720, 264);
    auto& h = header();
    auto& button = h.presetNameButton;
    const float fullHeight = h.lookAndFeel.getTextButtonFont (button, button.getHeight()).getHeight();

    struct Shown
    {
        juce::String text;
        float height = 0.0f;
    };

    // What the button draws: one line inside the button, at one height.
    const auto shown = [&]
    {
        auto glyphs = h.lookAndFeel.layOutButtonText (button);
        Shown result;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        {
            const auto& glyph = glyphs.getGlyph (i);
            EXPECT_EQ (glyph.getBaselineY(), glyphs.getGlyph (0).getBaselineY()) << "one line";
            EXPECT_GE (glyph.getLeft(), 0.0f);
            EXPECT_LE (glyph.getRight(), static_cast<float> (button.getWidth()));
            result.text += juce::String::charToString (glyph.getCharacter());
            result.height = glyph.getBounds().getHeight();
        }
        return result;
    };

    h.setPresetName ("4BARS");
    EXPECT_EQ (shown().text, "4BARS");
    EXPECT_FLOAT_EQ (shown().height, fullHeight);

    // The first name that no longer fits at full height is drawn smaller, whole.
    juce::String name = "SLOW SWEEP";
    for (h.setPresetName (name); shown().height == fullHeight; h.setPresetName (name))
        name += "S";

    EXPECT_EQ (shown().text.removeCharacters (" "), name.removeCharacters (" "));
    EXPECT_GE (shown().height, fullHeight * HeaderLookAndFeel::minimumTextScale);

    // A much longer one at the smallest height allowed, cut with an ellipsis.
    const juce::String longName = "A VERY LONG PRESET NAME THAT A USER TYPED FOR THE SLOWEST SWEEP OF ALL";
    h.setPresetName (longName);
    EXPECT_EQ (button.getButtonText(), longName);
    const auto cut = shown();
    EXPECT_TRUE (cut.text.endsWith ("...")) << cut.text;
    EXPECT_TRUE (longName.removeCharacters (" ").startsWith (cut.text.dropLastCharacters (3).removeCharacters (" "))) << cut.text;
    EXPECT_FLOAT_EQ (cut.height, fullHeight * HeaderLookAndFeel::minimumTextScale);
    EXPECT_GE (cut.height, 10.0f) << "readable";

    writeGalleryPng (h, "header-720x264-long-name");
}

TEST_F (PluginHeaderTest, TitleOpensTheAboutPanelAndThePresetNameTheBrowserOneAtATime)
{
    openEditor();
    auto& h = header();
    auto& about = *h.aboutOverlay;
    auto& browser = *h.presetBrowser;

    clickMiddle (h.presetNameButton);
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (about.isVisible());

    // The title closes the browser and opens the about panel; the name does the reverse.
    clickMiddle (h.title);
    EXPECT_TRUE (about.isVisible());
    EXPECT_FALSE (browser.isVisible());

    clickMiddle (h.presetNameButton);
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (about.isVisible());

    // A second click on the same button closes what it opened.
    clickMiddle (h.presetNameButton);
    EXPECT_FALSE (browser.isVisible());

    clickMiddle (h.appLogoButton);
    EXPECT_TRUE (about.isVisible());
    clickMiddle (h.appLogoButton);
    EXPECT_FALSE (about.isVisible());
    EXPECT_FALSE (browser.isVisible());
}

TEST_F (PluginHeaderTest, ArrowsStepThroughTheFilteredPresetsWrappingAtBothEnds)
{
    auto& window = openEditor();
    auto& h = header();
    const auto count = processor.filteredPresets().size();
    ASSERT_GT (count, 2u);

    window.presetSelected (0);
    ASSERT_EQ (currentName(), filteredName (0));

    clickMiddle (h.previousArrow);
    EXPECT_EQ (currentName(), filteredName (count - 1));
    clickMiddle (h.nextArrow);
    EXPECT_EQ (currentName(), filteredName (0));
    clickMiddle (h.nextArrow);
    EXPECT_EQ (currentName(), filteredName (1));
    window.timerCallback();
    EXPECT_EQ (shownName(), filteredName (1));

    // A current preset outside the filtered list: forward goes to the first, back to the last.
    processor.searchText = "e";
    window.refreshPresetList();
    const auto filtered = processor.filteredPresets();
    ASSERT_GT (filtered.size(), 1u);
    ASSERT_TRUE (processor.selectPresetByName ("4bars", true));
    ASSERT_EQ (processor.filteredPresets().size(), filtered.size());
    ASSERT_EQ (processor.currentPresetIndex, -1) << "4BARS has no E";

    clickMiddle (h.nextArrow);
    EXPECT_EQ (currentName(), filtered.front()->name);
    ASSERT_TRUE (processor.selectPresetByName ("4bars", true));
    clickMiddle (h.previousArrow);
    EXPECT_EQ (currentName(), filtered.back()->name);

    // With nothing in the list the arrows load nothing.
    processor.searchText = "no preset has this name";
    window.refreshPresetList();
    const auto before = currentName();
    clickMiddle (h.nextArrow);
    clickMiddle (h.previousArrow);
    EXPECT_EQ (currentName(), before);
}

TEST_F (PluginHeaderTest, EditsMarkThePresetAndAStepToAnotherPresetClearsTheMark)
{
    auto& window = openEditor();
    auto& h = header();
    window.timerCallback();
    ASSERT_EQ (shownName(), "4BARS");

    // Every kind of parameter: a continuous one, a switch and a choice.
    for (const auto& [index, value] : { std::pair<int, float> { FP::delayFeedback, 0.2f }, { FP::polarity, 1.0f }, { FP::lfoTypeB, 3.0f } })
    {
        clickMiddle (h.nextArrow);
        window.timerCallback();
        const auto name = currentName();
        ASSERT_EQ (shownName(), name);

        setPlainValue (index, value);
        window.timerCallback();
        EXPECT_EQ (shownName(), "*" + name) << "parameter " << index;
    }
}

TEST_F (PluginHeaderTest, DiceChangesEveryParameterButTheInputGainWithinItsRange)
{
    auto& window = openEditor();
    auto& h = header();
    window.timerCallback();
    setPlainValue (FP::inputGain, -7.0f);

    std::vector<int> indices;
    for (auto& p : processor.getKernel().getParameters())
        if (! p->isMeter)
            indices.push_back (p->index);
    ASSERT_EQ (indices.size(), 27u);

    for (int roll = 0; roll < 20; ++roll)
    {
        SCOPED_TRACE ("roll " + std::to_string (roll));
        std::map<int, float> before;
        for (const int index : indices)
            before[index] = plainValue (index);

        clickMiddle (h.diceButton);

        int changed = 0;
        for (const int index : indices)
        {
            const float value = plainValue (index);
            const auto* p = parameter (index);
            EXPECT_GE (value, p->minimum) << p->id;
            EXPECT_LE (value, p->maximum) << p->id;

            if (p->unit == ParameterUnit::integer || p->unit == ParameterUnit::boolean)
                EXPECT_EQ (value, std::round (value)) << p->id;

            changed += value != before[index] ? 1 : 0;
        }

        EXPECT_EQ (plainValue (FP::inputGain), -7.0f);
        EXPECT_GE (changed, 13) << "most parameters take a new value";

        // The narrower ranges of the flanger's dice.
        EXPECT_GE (plainValue (FP::dryWet), 20.0f);
        EXPECT_LE (plainValue (FP::inputFilterFrequency), 2000.0f);
        EXPECT_GE (plainValue (FP::inputFilterResonance), -6.0f);
        EXPECT_LE (plainValue (FP::inputFilterResonance), 6.0f);

        window.timerCallback();
        EXPECT_TRUE (shownName().startsWith ("*")) << shownName();
    }
}

TEST_F (PluginHeaderTest, ArrowsAndDiceDoNothingWithoutADelegate)
{
    openEditor();
    auto& h = header();
    h.delegate = nullptr;
    const auto before = currentName();
    const float wet = plainValue (FP::dryWet);

    clickMiddle (h.nextArrow);
    clickMiddle (h.previousArrow);
    clickMiddle (h.diceButton);

    EXPECT_EQ (currentName(), before);
    EXPECT_EQ (plainValue (FP::dryWet), wet);
}

// The header's buttons answer the left button only: a right or middle click on any of them
// changes no value, loads no preset, opens no overlay and no link.
TEST_F (PluginHeaderTest, RightAndMiddleClicksOnTheHeadersButtonsDoNothing)
{
    LinkRecorder links;
    auto& window = openEditor();
    auto& h = header();
    window.timerCallback();

    std::map<int, float> values;
    for (auto& p : processor.getKernel().getParameters())
        if (! p->isMeter)
            values[p->index] = plainValue (p->index);

    const auto* current = processor.currentPreset;
    juce::Button* buttons[] = { &h.diceButton, &h.previousArrow, &h.nextArrow, &h.presetNameButton, &h.title,
                                &h.appLogoButton, &h.makerLogoButton, &h.newVersionNotice };

    for (auto mouseButton : { juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::middleButtonModifier })
    {
        for (auto* button : buttons)
        {
            SCOPED_TRACE (button->getName() + " " + button->getButtonText()
                          + (mouseButton == juce::ModifierKeys::rightButtonModifier ? " right" : " middle"));

            // The notice covers the title while it shows.
            h.newVersionNotice.setVisible (button == &h.newVersionNotice);
            ASSERT_TRUE (button->isShowing());
            clickWith (*button, button->getLocalBounds().getCentre(), mouseButton);
            window.timerCallback();

            for (const auto& [index, value] : values)
                EXPECT_EQ (plainValue (index), value) << parameter (index)->id;
            EXPECT_EQ (processor.currentPreset, current);
            EXPECT_EQ (shownName(), current->name) << "no edit marks the preset";
            EXPECT_FALSE (h.presetBrowser->isVisible());
            EXPECT_FALSE (h.aboutOverlay->isVisible());
        }
    }

    EXPECT_EQ (links.waitForOpenedLinks(), "");

    // The left button on the same spot of the die rolls it.
    click (h.diceButton, h.diceButton.getLocalBounds().getCentre());
    EXPECT_TRUE (std::any_of (values.begin(), values.end(), [this] (const auto& v) { return plainValue (v.first) != v.second; }));
}

TEST_F (PluginHeaderTest, MakerLogoNoticeAndAboutLinkOpenTheMakersSite)
{
    LinkRecorder browser;
    openEditor();
    auto& h = header();

    clickMiddle (h.makerLogoButton);
    EXPECT_EQ (browser.waitForOpenedLinks(), makerWebsite + "\n");

    h.newVersionNotice.setVisible (true);
    clickMiddle (h.newVersionNotice);
    EXPECT_EQ (browser.waitForOpenedLinks(), makerWebsite + "\n" + makerWebsite + "\n");
    h.newVersionNotice.setVisible (false);

    clickMiddle (h.title);
    ASSERT_TRUE (h.aboutOverlay->isVisible());
    clickMiddle (h.aboutOverlay->siteLink);
    EXPECT_EQ (browser.waitForOpenedLinks(), makerWebsite + "\n" + makerWebsite + "\n" + makerWebsite + "\n");
}

TEST_F (PluginHeaderTest, GalleryShowsTheHeaderWithAndWithoutTheNotice)
{
    openEditor();
    auto& h = header();
    h.setBounds (0, 0, 900, 40);
    writeGalleryPng (h, "header");

    h.newVersionNotice.setVisible (true);
    writeGalleryPng (h, "header-new-version");

    // As the editor's smallest, default and largest sizes give it.
    for (const auto& [width, height] : { std::pair { 720, 264 }, { 900, 330 }, { 1350, 495 } })
    {
        resizeEditor (width, height);
        writeGalleryPng (h, "header-" + juce::String (width) + "x" + juce::String (height));
    }
}
