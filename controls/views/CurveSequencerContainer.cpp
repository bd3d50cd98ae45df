/*
 * Shows a row of steps bound to host parameters, each a level curve over an optional shape footer.
 * A CurveSequencerStep keeps its level as 0..1 of its parameter's range, plus a shape number. It
 * learns host changes through its follower and a dirty flag that its timer consumes, then repaints
 * and reports the level to its delegate, the container, which sets the previous step's ramp end.
 * CurveSequencerGrid lies in front, draws guide lines and turns left presses and drags into edits
 * sent to the host. The container owns both, lays them out, colours and shades the steps, and
 * opens a control editor on right click.
 */
#include "CurveSequencerContainer.h"

#include "controls/look/Fonts.h"

#include <cmath>

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // The shape a parameter value stands for; -1 (no shape) for a value too far off to be one.
    int nearestShape (float value)
    {
        // Rounds to the nearest shape: 2.6 gives 3. NaN, infinity or a magnitude of 1000 or more
        // gives -1, which draws no icon and a flat curve.
        return (std::isfinite (value) && std::abs (value) < 1000.0f) ? static_cast<int> (std::round (value)) : -1;
    }

    float plainValueOf (const HostParameter& host)
    {
        return host.convertFrom0to1 (host.getValue());
    }

    // The half-sine ease between two levels at t (0..1).
    float ease (float t)
    {
        // Gives 0 at t = 0, 0.5 at t = 0.5 and 1 at t = 1, with flat ends.
        return std::sin (t * pi - pi / 2.0f) * 0.5f + 0.5f;
    }
}

//==============================================================================
juce::Path CurveSequencerStepFooter::shapeIcon (int shape, float W, float H)
{
    const float top = 0.25f * H;
    const float bottom = 0.75f * H;
    const float middle = 0.5f * H;
    // The icon fits a square of 1.5 times half the height, or of half the width if that is
    // smaller: W = 40, H = 20 gives size 15, from x 12.5 to 27.5, with r = 3.
    const float size = juce::jmin (1.5f * (bottom - top), 0.5f * W);
    const float r = size / 5.0f;
    const float left = (W - size) / 2.0f;
    const float right = left + size;

    juce::Path icon;

    // 0 is a hold drawn as a box outline, 1 a level line between two half circles, 2 a rise, 3 a
    // fall, and 4 an eased rise between half circles; any other value draws nothing.
    switch (shape)
    {
        case 0:
            icon.startNewSubPath (left, bottom);
            icon.lineTo (left, top);
            icon.lineTo (right, top);
            icon.lineTo (right, bottom);
            break;

        case 1:
            icon.addCentredArc (left, middle, r, r, 0.0f, 0.0f, -pi, true);
            icon.addCentredArc (right, middle, r, r, 0.0f, pi, 0.0f, true);
            icon.startNewSubPath (right, middle);
            icon.lineTo (left, middle);
            break;

        case 2:
            icon.startNewSubPath (left, bottom);
            icon.lineTo (right, top);
            break;

        case 3:
            icon.startNewSubPath (left, top);
            icon.lineTo (right, bottom);
            break;

        case 4:
            icon.addCentredArc (left, bottom, r, r, 0.0f, 0.0f, -pi, true);
            icon.addCentredArc (right, top, r, r, 0.0f, pi, 0.0f, true);
            icon.startNewSubPath (left, bottom);

            for (int i = 0; i <= 10; ++i)
            {
                const float t = static_cast<float> (i) / 10.0f;
                icon.lineTo (left + (right - left) * t, bottom + (top - bottom) * ease (t));
            }

            icon.lineTo (right, top);
            break;

        default:
            break;
    }

    return icon;
}

void CurveSequencerStepFooter::paint (juce::Graphics& g)
{
    // Dimmed, the fill drops to alpha 0x33.
    g.fillAll (dimmed ? colour.withAlpha (static_cast<juce::uint8> (0x33)) : colour);
    g.setColour (juce::Colour (0xffffffff));
    g.strokePath (shapeIcon (shape, static_cast<float> (getWidth()), static_cast<float> (getHeight())),
                  juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
CurveSequencerStep::CurveSequencerStep (int stepIndex, Parameter* level_, Parameter* shape_)
    : levelBounds (std::make_unique<ParameterBounds> (boundsOf (level_))),
      shapeBounds (shape_ != nullptr ? std::make_unique<ParameterBounds> (boundsOf (shape_)) : nullptr),
      footer (shape_ != nullptr ? std::make_unique<CurveSequencerStepFooter>() : nullptr),
      levelParameter (level_),
      shapeParameter (shape_),
      index (stepIndex)
{
    // The footer exists only with a shape parameter; without one the step is all curve.
    if (footer != nullptr)
        addAndMakeVisible (*footer);
}

CurveSequencerStep::~CurveSequencerStep()
{
    // After this no other thread reaches the step.
    follower.stop();
    stopTimer();
}

void CurveSequencerStep::attach (juce::AudioProcessorValueTreeState& tree)
{
    // A missing bounds object or an empty ID gives no host parameter.
    const auto hostOf = [&tree] (const ParameterBounds* bounds)
    {
        return (bounds != nullptr && ! bounds->id.empty()) ? findHostParameter (tree, juce::String (bounds->id)) : nullptr;
    };

    levelHost = hostOf (levelBounds.get());
    shapeHost = hostOf (shapeBounds.get());

    // Index 0 is the level and index 1 the shape, matching takeFresh(0) and takeFresh(1) in
    // timerCallback.
    std::vector<std::string> ids { levelBounds->id };
    if (shapeBounds != nullptr)
        ids.push_back (shapeBounds->id);

    follower.follow (tree, ids);
    valueTree = &tree;

    // A parameter the tree lacks leaves what the step shows as it is.
    if (levelHost != nullptr)
        level = (plainValueOf (*levelHost) - levelMinimum) / (levelMaximum - levelMinimum);

    // The shape's plain value is rounded to a shape number, or -1 when it is too far off.
    if (shapeHost != nullptr)
        setShape (nearestShape (plainValueOf (*shapeHost)));

    // Marking dirty lets the first timer tick while showing repaint the step and report its level
    // to the delegate.
    markDirty();
}

void CurveSequencerStep::setShape (int newShape)
{
    // The footer repaints only when its shape really changes.
    shape = newShape;

    if (footer != nullptr && footer->shape != newShape)
    {
        footer->shape = newShape;
        footer->repaint();
    }
}

void CurveSequencerStep::timerCallback()
{
    // While hidden the flag is not touched, so the step catches up on the first tick after it is
    // shown again. The exchange clears the flag with acquire ordering.
    if (! whileShowing.inWindow() || ! dirty.exchange (false, std::memory_order_acquire))
        return;

    // Normalised to the parameter's range: with a range of 0..2, a value of 0.5 gives level 0.25.
    if (follower.takeFresh (0))
        level = (follower.latest (0) - levelMinimum) / (levelMaximum - levelMinimum);

    if (follower.takeFresh (1))
        setShape (nearestShape (follower.latest (1)));

    repaint();

    // The delegate gets the level even when only the shape changed, so the previous step's ramp
    // end stays current.
    if (delegate != nullptr)
        delegate->stepValueChanged (index, level);
}

void CurveSequencerStep::resized()
{
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());
    // With a fraction of 0.88 and a height of 100, the curve uses the top 88 px and the footer the
    // 12 px below.
    curveArea = { 0.0f, 0.0f, W, curveAreaFraction * H };

    if (footer != nullptr)
        footer->setBounds (0, static_cast<int> (curveAreaFraction * H), getWidth(), static_cast<int> ((1.0f - curveAreaFraction) * H));
}

void CurveSequencerStep::paint (juce::Graphics& g)
{
    paintCurve (g);
    paintLevelMarker (g);
}

void CurveSequencerStep::paintCurve (juce::Graphics& g)
{
    const float h = curveArea.getHeight();
    const float W = curveArea.getWidth();

    // a is the level at the left edge and b at the right. Shapes 1 and 4 run to endLevel, set from
    // the next step; 2 rises to 1; 3 falls from 1 to the level; 0 and any other value hold the
    // level.
    float a = level;
    float b = a;

    if (shape == 1 || shape == 4)
        b = endLevel;
    else if (shape == 2)
        b = 1.0f;
    else if (shape == 3)
    {
        a = 1.0f;
        b = level;
    }

    juce::Path curve;
    // Levels map upward: 1 is the top of the curve area and 0 its bottom.
    curve.startNewSubPath (0.0f, (1.0f - a) * h);

    if (shape == 4)
    {
        // 21 points along the eased ramp; every other shape is a single straight segment.
        for (int i = 0; i <= 20; ++i)
        {
            const float t = static_cast<float> (i) / 20.0f;
            const float s = ease (t);
            curve.lineTo (t * W, ((1.0f - s) * (1.0f - a) + s * (1.0f - b)) * h);
        }
    }

    curve.lineTo (W, (1.0f - b) * h);

    g.setColour (dimmed ? colour.withAlpha (static_cast<juce::uint8> (0x33)) : colour);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The line is stroked before the path is closed, so the sides and bottom of the fill get no
    // outline.
    curve.lineTo (W, h);
    curve.lineTo (0.0f, h);
    curve.closeSubPath();

    const auto top = colour.withAlpha (static_cast<juce::uint8> (dimmed ? 0x33 : 0x80));
    const auto bottom = colour.withAlpha (static_cast<juce::uint8> (dimmed ? 0x0d : 0x33));
    g.setGradientFill (juce::ColourGradient (top, 0.0f, h / 2.0f, bottom, 0.0f, h, false));
    g.fillPath (curve);
}

void CurveSequencerStep::paintLevelMarker (juce::Graphics& g)
{
    const float h = curveArea.getHeight();
    const float x = curveArea.getWidth() / 2.0f;
    // A vertical bar centred on the level, markerLength of the curve area tall and a sixth of the
    // step width thick, in whole pixels.
    const float y = (1.0f - level) * h;

    juce::Path marker;
    marker.startNewSubPath (x, y + h * markerLength / 2.0f);
    marker.lineTo (x, y - h * markerLength / 2.0f);

    g.setColour (colour.brighter (0.3f).withAlpha (static_cast<juce::uint8> (0xcc)));
    g.strokePath (marker, juce::PathStrokeType (static_cast<float> (getWidth() / 6), juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
}

//==============================================================================
CurveSequencerGrid::CurveSequencerGrid()
    : levelMarks { { 1.0f, "1", 0.4f }, { 0.75f, "3/4", 0.4f }, { 0.6666667f, "2/3", 0.4f }, { 0.5f, "1/2", 0.4f },
                   { 0.33333334f, "1/3", 0.4f }, { 0.25f, "1/4", 0.4f }, { 0.0f, "0", 0.4f } }
{
    // One font object serves all grids and is built on first use; each grid keeps its own copy,
    // whose height resized sets.
    static const juce::Font font = createOswaldFont (OswaldWeight::light);
    labelFont = font;

    for (const auto& mark : levelMarks)
    {
        auto label = std::make_unique<juce::Label>();
        label->setFont (labelFont);
        label->setJustificationType (juce::Justification::right);
        label->setInterceptsMouseClicks (false, false);
        label->setText (mark.text, juce::dontSendNotification);
        // Added hidden, since resized decides which labels show; markLabels keeps the order of
        // levelMarks, which resized relies on.
        addChildComponent (*label);
        markLabels.push_back (std::move (label));
    }
}

CurveSequencerGrid::~CurveSequencerGrid()
{
    // Any gesture still open is ended before the labels go.
    gestures.end();
    markLabels.clear();
}

void CurveSequencerGrid::resized()
{
    // 6% of the grid height: a 200 px grid gives 12 px text, with each label 24 px tall and
    // starting 18 px above its line.
    labelFont.setHeight (0.06f * static_cast<float> (getHeight()));

    const float area = curveAreaHeight();
    const float f = labelFont.getHeight();

    // Each mark's text sits above its line at the right; marks below the curve area have none.
    for (size_t i = 0; i < levelMarks.size(); ++i)
    {
        auto& label = *markLabels[i];

        // Each label takes the new font only when it differs.
        if (label.getFont() != labelFont)
            label.setFont (labelFont);

        const float y = (1.0f - levelMarks[i].level) * area;
        label.setVisible (y <= area);
        label.setBounds (0, static_cast<int> (y - 1.5f * f), getWidth(), static_cast<int> (2.0f * f));
    }
}

void CurveSequencerGrid::paint (juce::Graphics& g)
{
    const auto W = static_cast<float> (getWidth());
    const auto H = static_cast<float> (getHeight());
    const float area = curveAreaHeight();
    const auto white = juce::Colour (0xffffffff);
    const juce::PathStrokeType thin (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    for (const auto& mark : levelMarks)
    {
        const float y = (1.0f - mark.level) * area;

        // Lines that would fall below the curve area are skipped, like their labels.
        if (y > area)
            continue;

        juce::Path line;
        line.startNewSubPath (0.0f, y);
        line.lineTo (W, y);

        // A single length serves for both the dashes and the gaps.
        const float dashLength = 5.0f;
        juce::Path dashes;
        thin.createDashedStroke (dashes, line, &dashLength, 1);

        g.setColour (white.withAlpha (mark.lineAlpha));
        g.strokePath (dashes, thin);
    }

    juce::Path lines;
    // One line at the left edge of each column; the right edge comes from the border rectangle.
    for (int i = 0; i < columnCount; ++i)
    {
        const float x = static_cast<float> (i) * W / static_cast<float> (columnCount);
        lines.startNewSubPath (x, 0.0f);
        lines.lineTo (x, H);
    }
    // Plus the line between the curve area and the footer row.
    lines.startNewSubPath (0.0f, area);
    lines.lineTo (W, area);

    g.setColour (white);
    g.strokePath (lines, juce::PathStrokeType (1.0f));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

int CurveSequencerGrid::stepAt (int x) const
{
    if (getWidth() <= 0)
        return 0;

    // Example: at 320 px wide with 16 columns, x = 45 gives 2.25, so column 2. Points left or
    // right of the grid clamp to the first or last column.
    const auto column = static_cast<int> (std::floor (static_cast<float> (x) / static_cast<float> (getWidth()) * columnCount));
    return juce::jlimit (0, columnCount - 1, column);
}

CurveSequencerStep* CurveSequencerGrid::stepUnder (int x) const
{
    const auto column = static_cast<size_t> (stepAt (x));
    // A column with no step gives null.
    return column < steps.size() ? steps[column] : nullptr;
}

void CurveSequencerGrid::mouseDown (const juce::MouseEvent& event)
{
    // Right presses start nothing here.
    if (event.mods.isRightButtonDown())
        return;

    const auto position = event.getPosition();
    // A press below the curve area edits shapes; a press above it edits levels.
    footerPress = static_cast<float> (position.y) > curveAreaHeight();
    pressedStep = stepAt (position.x);
}

void CurveSequencerGrid::mouseDrag (const juce::MouseEvent& event)
{
    // A pressedStep below 0 means no left press started here.
    if (event.mods.isRightButtonDown() || pressedStep < 0)
        return;

    const auto position = event.getPosition();
    auto* step = stepUnder (position.x);

    if (step == nullptr)
        return;

    if (footerPress)
    {
        // The pressed step's shape goes to every step the pointer reaches.
        auto* pressed = steps[static_cast<size_t> (pressedStep)];

        // The pressed step itself, and steps without a shape parameter, are left alone.
        if (step != pressed && step->shapeParameter != nullptr)
        {
            step->setShape (pressed->shape);
            step->markDirty();
            gestures.assignOpening (step->shapeHost, static_cast<float> (pressed->shape));
        }

        return;
    }

    const float area = curveAreaHeight();
    // Height above the bottom of the curve area as a fraction, clamped: with an area of 100, y =
    // 25 gives 0.75, and dragging past either edge pins at 1 or 0.
    const float level = area > 0.0f ? juce::jlimit (0.0f, 1.0f, (area - static_cast<float> (position.y)) / area) : 0.0f;

    step->level = level;
    step->markDirty();
    // Sent as a plain value: a range of 0..2 with level 0.75 gives 1.5.
    gestures.assignOpening (step->levelHost, step->levelMinimum + level * (step->levelMaximum - step->levelMinimum));
}

void CurveSequencerGrid::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    // Closes whatever gesture the drag opened before the click is judged.
    gestures.end();

    // A footer press released over its own column counts as a click, even after a drag away and
    // back.
    if (footerPress && pressedStep >= 0 && stepAt (event.getPosition().x) == pressedStep)
    {
        auto* step = steps[static_cast<size_t> (pressedStep)];

        if (step->shapeParameter != nullptr)
        {
            // Shapes cycle 0, 1, ... shapeCount - 1 and back to 0; -1, or any other value out of
            // range, also goes to 0.
            const int next = (step->shape >= 0 && step->shape < CurveSequencerStep::shapeCount - 1) ? step->shape + 1 : 0;
            step->setShape (next);
            step->markDirty();
            setPlainValueIfDifferent (step->shapeHost, static_cast<float> (next));
        }
    }

    // Reset, so a later drag without a press does nothing.
    footerPress = false;
    pressedStep = -1;
}

//==============================================================================
CurveSequencerContainer::CurveSequencerContainer (Parameter* controlParameter, std::vector<Parameter*> linked,
                                                  std::string displayName)
    : UIContainer (controlParameter, std::move (displayName)),
      grid (std::make_unique<CurveSequencerGrid>())
{
    // The control parameter is step 0's level and the linked ones follow, levels first, with
    // shapes starting at index stepCount.
    std::vector<Parameter*> list { controlParameter };
    list.insert (list.end(), linked.begin(), linked.end());

    // Shapes only with exactly one shape parameter per step; any other count has none.
    const bool withShapes = list.size() == parameterCountWithShapes;
    // Without shapes the curve fills the whole height and no footers exist.
    curveAreaFraction = withShapes ? 0.88f : 1.0f;

    for (size_t i = 0; i < static_cast<size_t> (stepCount); ++i)
    {
        // Steps beyond the list get no level parameter.
        auto* level = i < list.size() ? list[i] : nullptr;
        auto* shape = withShapes ? list[stepCount + i] : nullptr;
        auto step = std::make_unique<CurveSequencerStep> (static_cast<int> (i), level, shape);
        step->delegate = this;
        step->curveAreaFraction = curveAreaFraction;
        // The grid gets raw pointers in step order, while the container owns the steps.
        grid->steps.push_back (step.get());
        addAndMakeVisible (*step);
        steps.push_back (std::move (step));
    }

    // The grid lies over the steps and takes the presses.
    grid->curveAreaFraction = curveAreaFraction;
    // Added last, so it is in front of every step.
    addAndMakeVisible (*grid);
}

CurveSequencerContainer::~CurveSequencerContainer()
{
    // The steps go first, then the grid's pointers to them, then the grid.
    steps.clear();
    grid->steps.clear();
    grid.reset();
}

void CurveSequencerContainer::resized()
{
    UIContainer::resized();

    const int W = getWidth();
    const int T = titleHeight;
    const int contentHeight = juce::jmax (0, getHeight() - T);
    grid->setBounds (0, T, W, contentHeight);

    // Left edges are floored and widths rounded up, so no pixel column is missed: 100 px over 16
    // steps puts step 1 at x 6, 7 px wide.
    const float stepWidth = static_cast<float> (W) / static_cast<float> (stepCount);
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i]->setBounds (static_cast<int> (std::floor (static_cast<float> (i) * stepWidth)), T,
                             static_cast<int> (std::ceil (stepWidth)), contentHeight);
}

void CurveSequencerContainer::attach (juce::AudioProcessorValueTreeState& tree)
{
    for (auto& step : steps)
        step->attach (tree);
}

void CurveSequencerContainer::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() || delegate == nullptr || isRepeatedPress (event))
        return;

    const auto position = event.getEventRelativeTo (grid.get()).getPosition();
    const auto& step = *steps[static_cast<size_t> (grid->stepAt (position.x))];
    // A press below the curve fraction of the grid's height counts as the footer row.
    const bool inFooterRow = static_cast<float> (position.y) > static_cast<float> (grid->getHeight()) * curveAreaFraction;
    auto* edited = inFooterRow ? step.shapeParameter : step.levelParameter;

    // The entry is named by the parameter's ID exactly as stored.
    if (edited != nullptr)
        delegate->showControlEditor ({ ControlEditorEntry (juce::String (edited->id), edited) });
}

void CurveSequencerContainer::setColour (juce::Colour newColour)
{
    UIContainer::setColour (newColour);

    for (auto& step : steps)
    {
        // Every step takes the new colour, then shade() alternates it with a darker one by group.
        step->colour = newColour;

        if (step->footer != nullptr)
        {
            step->footer->colour = newColour;
            step->footer->repaint();
        }
    }

    shade();
}

void CurveSequencerContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);

    for (auto& step : steps)
    {
        step->dimmed = shouldBeDimmed;
        step->repaint();

        if (step->footer != nullptr)
        {
            step->footer->dimmed = shouldBeDimmed;
            step->footer->repaint();
        }
    }
}

int CurveSequencerContainer::shadeGroupSize() const
{
    // The unit, or four or sixteen times it when that is still below one step; never 0, so the
    // walk below never divides by zero.
    for (float factor : { 1.0f, 4.0f, 16.0f })
    {
        // Example: a unit of 0.5 gives 0, then 2; a unit of 0.1 gives 0, 0, then 1. The result is
        // capped at stepCount.
        const float size = std::floor (shadingUnit * factor);

        if (size >= 1.0f)
            return static_cast<int> (juce::jmin (size, static_cast<float> (stepCount)));
    }

    return 1;
}

void CurveSequencerContainer::shade()
{
    // Groups of groupSize steps alternate between the colour and a 30% darker shade: with 4, steps
    // 0-3 are plain, 4-7 darker, and so on.
    const juce::Colour shades[] = { colour, colour.darker (0.3f) };
    const int groupSize = shadeGroupSize();
    int counter = 0;
    size_t shadeIndex = 0;

    for (auto& step : steps)
    {
        step->colour = shades[shadeIndex];
        step->repaint();

        if (step->footer != nullptr)
        {
            step->footer->colour = shades[shadeIndex];
            step->footer->repaint();
        }

        if (++counter % groupSize == 0)
            shadeIndex ^= 1;
    }
}

void CurveSequencerContainer::stepValueChanged (int32_t stepIndex, float level)
{
    // Indexes outside the steps are ignored.
    if (stepIndex < 0 || stepIndex >= stepCount)
        return;

    // The previous step's ramp ends where this step starts (at 1 when this step falls from 1).
    auto& previous = *steps[static_cast<size_t> (stepIndex == 0 ? stepCount - 1 : stepIndex - 1)];
    previous.endLevel = steps[static_cast<size_t> (stepIndex)]->shape == 3 ? 1.0f : level;
    previous.repaint();
}
