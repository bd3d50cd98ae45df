#include "PresetBrowser.h"

#include "editor/PresetChrome.h"

#include "controls/look/Fonts.h"

#include "engine/presets/Preset.h"

#include <algorithm>
#include <utility>

PresetBrowser::PresetBrowser (std::vector<juce::String> names, bool packs)
    : hasPresetPacks (packs), categoryNames (std::move (names))
{
    if (hasPresetPacks)
        addAndMakeVisible (packInfoView);

    if (! categoryNames.empty())
    {
        categoriesSelector.delegate = this;
        categoriesSelector.setCategories (categoryNames);
        saveAsDialog.categoriesSelector.setCategories (categoryNames);
        addAndMakeVisible (categoriesSelector);
    }

    addAndMakeVisible (searchBox);
    PresetChrome::styleTextBox (searchBox, PresetChrome::background, "SEARCH...");
    searchBox.onTextChange = [this]
    {
        if (delegate != nullptr)
            delegate->searchTextChanged (searchBox.getText());
    };

    for (auto* list : { &groupsList, &presetsList })
    {
        addAndMakeVisible (*list);
        list->setColour (juce::ListBox::backgroundColourId, PresetChrome::background.withAlpha (static_cast<juce::uint8> (0xb2)));
        list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, PresetChrome::accent);
    }

    groupsModel.delegate = this;
    presetsModel.delegate = this;
    groupsList.setModel (&groupsModel);
    presetsList.setModel (&presetsModel);

    addButtons();

    // Below the presets list, which gives up its bottom row to it while it shows.
    addChildComponent (message);

    // The dialogs cover the whole panel while shown, above everything else.
    addChildComponent (confirmDialog);
    addChildComponent (saveAsDialog);
}

void PresetBrowser::addButtons()
{
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &saveButton, "SAVE" }, { &saveAsButton, "SAVE AS..." }, { &deleteButton, "DELETE" }, { &doneButton, "DONE" }
    };

    for (const auto& [button, text] : buttons)
    {
        addAndMakeVisible (*button);
        PresetChrome::styleTextButton (*button, lookAndFeel, PresetChrome::accent);
        button->setButtonText (text);
    }

    deleteButton.setColour (juce::TextButton::textColourOnId, PresetChrome::red);
    doneButton.setColour (juce::TextButton::textColourOnId, PresetChrome::grey);

    saveButton.onClick = [this] { askToConfirm (1); };
    deleteButton.onClick = [this] { askToConfirm (0); };

    saveAsButton.onClick = [this]
    {
        clearMessage();
        saveAsDialog.setVisible (true);
    };

    doneButton.onClick = [this] { setVisible (false); };

    // Nothing to overwrite or delete until a user preset is current.
    saveButton.setEnabled (false);
    deleteButton.setEnabled (false);
}

PresetBrowser::~PresetBrowser()
{
    for (auto* button : { &saveButton, &saveAsButton, &deleteButton, &doneButton })
        button->setLookAndFeel (nullptr);

    groupsList.setModel (nullptr);
    presetsList.setModel (nullptr);
}

void PresetBrowser::visibilityChanged()
{
    if (! isVisible())
    {
        clearMessage();
        return;
    }

    // Other instances may have saved, deleted or marked presets while the browser was closed.
    if (delegate != nullptr)
        delegate->saveMarksAndRescanUserPresets();

    // The current preset may have changed meanwhile (the header's arrows): its row is in view.
    if (const int row = presetsList.getSelectedRow(); row >= 0)
        presetsList.scrollToEnsureRowIsOnscreen (row);

    presetsList.toFront (true);
    confirmDialog.toFront (true);
    saveAsDialog.toFront (true);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    // The accent darkened by 2.0, nearly opaque.
    g.setColour (PresetChrome::panel.withAlpha (static_cast<juce::uint8> (0xe6)));

    const auto area = panel.toFloat();
    g.fillRoundedRectangle (area, area.getHeight() * 0.015f);
}

void PresetBrowser::resized()
{
    panel = panelWithin (getWidth(), getHeight());

    const auto px = static_cast<float> (panel.getX());
    const auto py = static_cast<float> (panel.getY());
    const auto pw = static_cast<float> (panel.getWidth());
    const auto ph = static_cast<float> (panel.getHeight());

    const float m = ph * 0.03f;
    const float hm = m * 0.5f;

    packInfoView.setBounds (static_cast<int> (px + hm), static_cast<int> (py + hm), static_cast<int> (pw * 0.3f - m),
                            static_cast<int> (ph - m));

    auto content = panel;
    if (hasPresetPacks)
        content = { static_cast<int> (px + pw * 0.3f), panel.getY(), static_cast<int> (pw - pw * 0.3f), panel.getHeight() };

    layOutLists (content, m);
    layOutButtons (content, m);

    confirmDialog.setBounds (panel);
    saveAsDialog.setBounds (panel);
}

void PresetBrowser::layOutLists (juce::Rectangle<int> content, float m)
{
    const auto rx = static_cast<float> (content.getX());
    const auto ry = static_cast<float> (content.getY());
    const auto rw = static_cast<float> (content.getWidth());
    const auto rh = static_cast<float> (content.getHeight());
    const float hm = m * 0.5f;

    const float L = rh * 0.89f;
    const float P = rw * 0.65f;
    const float t = categoryNames.empty() ? 0.89f : 0.57f;

    const auto toInt = [] (float value) { return juce::jmax (0, static_cast<int> (value)); };

    const int rowHeight = juce::jmax (1, static_cast<int> (L * 0.1f));
    const int listHeight = toInt (L - hm);
    const int messageHeight = message.isVisible() ? juce::jmin (rowHeight, listHeight) : 0;

    groupsList.setBounds (static_cast<int> (rx + hm), static_cast<int> (ry + hm), toInt (rw - P - m), toInt (t * L - hm));
    presetsList.setBounds (static_cast<int> (rw + rx - P + hm), static_cast<int> (ry + hm), toInt (P - m), listHeight - messageHeight);
    message.setBounds (presetsList.getX(), presetsList.getBottom(), presetsList.getWidth(), messageHeight);

    const int columnX = groupsList.getX();
    const int columnWidth = groupsList.getWidth();
    searchBox.setBounds (columnX, static_cast<int> (t * L + ry + hm), columnWidth, toInt (L * 0.11f - hm));
    categoriesSelector.setBounds (columnX, static_cast<int> ((t + 0.11f) * L + ry + hm), columnWidth,
                                  toInt ((1.0f - (t + 0.11f)) * L - hm));

    static const juce::Font searchFont = createOswaldFont (OswaldWeight::light);
    auto font = searchFont;
    font.setHeight (L * 0.11f * 0.75f);
    searchBox.setFont (font);

    groupsList.setRowHeight (rowHeight);
    presetsList.setRowHeight (rowHeight);
}

void PresetBrowser::layOutButtons (juce::Rectangle<int> content, float m)
{
    const int rw = content.getWidth();
    const auto rx = static_cast<float> (content.getX());
    const auto ry = static_cast<float> (content.getY());
    const auto rh = static_cast<float> (content.getHeight());
    const float hm = m * 0.5f;
    const float L = rh * 0.89f;

    const int y = static_cast<int> (L + ry + hm);
    const int width = juce::jmax (0, static_cast<int> (static_cast<float> (rw / 4) - 4.0f - m * 0.25f));
    const int height = juce::jmax (0, static_cast<int> (rh - L - m));

    int i = 0;
    for (auto* button : { &saveButton, &saveAsButton, &deleteButton, &doneButton })
    {
        button->setBounds (static_cast<int> (static_cast<float> ((i * rw) / 4) + rx + hm), y, width, height);
        ++i;
    }
}

void PresetBrowser::setGroups (std::vector<PresetGroup*> groups)
{
    groupsModel.setEntries ({ groups.begin(), groups.end() });
    refreshLists();
}

void PresetBrowser::setPresets (std::vector<Preset*> presets)
{
    presetsModel.setEntries ({ presets.begin(), presets.end() });
    refreshLists();
}

void PresetBrowser::refreshLists()
{
    groupsList.updateContent();
    presetsList.updateContent();
    presetsList.repaint();
}

void PresetBrowser::selectPreset (int index, Preset* preset)
{
    presetsList.selectRow (index);

    // With no preset current (one was just deleted) there is nothing to overwrite or delete.
    if (preset == nullptr)
    {
        saveButton.setEnabled (false);
        deleteButton.setEnabled (false);
        return;
    }

    saveButton.setEnabled (preset->isUser);
    deleteButton.setEnabled (preset->isUser);

    for (auto& button : categoriesSelector.buttons)
    {
        const auto lower = button->getButtonText().toLowerCase();
        const bool ofPreset = std::find (preset->categories.begin(), preset->categories.end(), lower) != preset->categories.end();
        button->setColour (juce::TextButton::textColourOffId, ofPreset ? PresetChrome::white : juce::Colour (0x00000000));
    }

    // Only a design with packs shows the panel. The USER group's image is drawn the first time it
    // shows, so an instance that never shows it never draws it.
    if (const auto* group = preset->group; group != nullptr && hasPresetPacks)
    {
        const bool user = group->kind == PresetGroupKind::user;
        if (user && ! userGroupImage.isValid())
            userGroupImage = PresetPackInfoView::drawUserGroupImage();

        packInfoView.setPackInfo (group->displayName, group->description, user ? userGroupImage : group->image);
    }
}

void PresetBrowser::showMessage (const juce::String& text)
{
    // Notices that came before it in view stay there, after it; those an earlier message took
    // along go with that message.
    lineMessage = text;
    noticesTaken = std::exchange (noticesPending, {});
    showLine();
}

void PresetBrowser::addNotice (const juce::String& text)
{
    noticesPending.add (text);
    showLine();
}

void PresetBrowser::showLine()
{
    juce::StringArray parts (lineMessage);
    parts.addArray (noticesTaken);
    parts.addArray (noticesPending);
    parts.removeEmptyStrings();

    if (message.show (parts.joinIntoString (". ")))
        resized();
}

void PresetBrowser::clearMessage()
{
    lineMessage.clear();
    noticesTaken.clear();
    noticesPending.clear();

    if (message.clear())
        resized();
}

bool PresetBrowser::isShowingMessage (const juce::String& text) const
{
    return message.isVisible() && lineMessage == text;
}

void PresetBrowser::rowSelected (BrowserListBoxModel* model, PresetListEntry* entry, int row)
{
    if (model == &groupsModel)
    {
        presetsList.deselectAllRows();

        // Another group opens at its top, not where the last one was scrolled to; when the current
        // preset is in it, selecting its row (once the editor hands the new list back) scrolls just
        // far enough to show it.
        presetsList.setVerticalPosition (0.0);

        if (delegate != nullptr)
            delegate->groupSelected (entry, row);
    }
    else if (model == &presetsModel)
    {
        if (delegate != nullptr)
            delegate->presetSelected (row);
    }
}

void PresetBrowser::favouriteClicked (Preset& preset, bool on)
{
    if (delegate != nullptr)
        delegate->favouriteClicked (preset, on);
}

bool PresetBrowser::saveMarksAndRescanForCurrentPreset (int mode)
{
    if (delegate == nullptr)
        return true;

    // Another instance may have deleted its file or written something else there since: the rescan
    // leaves no preset current then, and SAVE and DELETE are switched off.
    const auto current = delegate->saveMarksAndRescanUserPresets();
    if (current == PresetFileState::preset)
        return true;

    if (current == PresetFileState::deleted)
        showMessage (mode == 1 ? "Not saved: the preset was deleted meanwhile; SAVE AS saves the sound again"
                               : "Not deleted: the preset was deleted meanwhile");
    else
        showMessage (mode == 1 ? "Not saved: the preset's file cannot be read; SAVE AS saves the sound again"
                               : "Not deleted: the preset's file cannot be read");
    return false;
}

void PresetBrowser::askToConfirm (int mode)
{
    clearMessage();
    pendingSaveAs.reset();

    if (! saveMarksAndRescanForCurrentPreset (mode))
        return;

    confirmDialog.setMode (mode);
    confirmDialog.setVisible (true);
}

void PresetBrowser::confirmed (int mode)
{
    if (mode == 1)
    {
        const auto pending = std::exchange (pendingSaveAs, std::nullopt);

        if (delegate == nullptr)
            return;

        if (pending.has_value())
        {
            // The name goes to the file that holds a preset of that name now.
            delegate->saveMarksAndRescanUserPresets();
            delegate->savePresetAs (pending->name, pending->categories);
        }
        else if (saveMarksAndRescanForCurrentPreset (mode))
        {
            delegate->saveCurrentPreset();
        }
    }
    else if (mode == 0)
    {
        if (! saveMarksAndRescanForCurrentPreset (mode))
            return;

        presetsList.deselectAllRows();

        if (delegate != nullptr)
            delegate->deleteCurrentPreset();
    }
}

void PresetBrowser::cancelled (int mode)
{
    // Declining to overwrite goes back to the name, to choose another.
    if (mode == 1 && std::exchange (pendingSaveAs, std::nullopt).has_value())
        saveAsDialog.setVisible (true);
}

juce::Result PresetBrowser::saveAs (juce::String name, std::vector<juce::String> categories)
{
    if (delegate == nullptr)
        return juce::Result::ok();

    const auto check = delegate->checkPresetName (name);
    if (check.failed())
        return juce::Result::fail ("Not saved: " + check.getErrorMessage());

    // Whether the name is taken is told by the folder as it is now, with what other instances
    // saved since.
    delegate->saveMarksAndRescanUserPresets();

    if (delegate->replacesUserPreset (name))
        askToOverwrite ({ name, std::move (categories) });
    else
        delegate->savePresetAs (name, categories);

    return juce::Result::ok();
}

void PresetBrowser::askToOverwrite (PendingSaveAs save)
{
    // The question takes the dialog's place; its answer saves or goes back to the name.
    saveAsDialog.setVisible (false);
    pendingSaveAs = std::move (save);
    confirmDialog.setMode (1);
    confirmDialog.setVisible (true);
}

void PresetBrowser::categoriesChanged (std::vector<juce::String> selection)
{
    if (delegate != nullptr)
        delegate->categoriesChanged (selection);
}
