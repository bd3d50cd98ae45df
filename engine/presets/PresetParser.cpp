/*
 * Converts between a parameter tree and a plist-style XML preset whose dict holds alternating
 * "key" and value elements. The readers walk the dict in order, and each value element applies to
 * the most recent key. readPreset copies numeric texts into the matching PARAM child and maps
 * "string" texts to stored integers through choice names or valueText. writePreset does the
 * reverse for every child of the tree. readCategories and readPackInfo use the same key-then-value
 * walk for the "Categories" array and the pack's name and description.
 */
#include "PresetParser.h"

#include "PresetInput.h"

#include <algorithm>
#include <cmath>

#include <charconv>

namespace
{
    const juce::Identifier paramType ("PARAM");
    const juce::Identifier idProperty ("id");
    const juce::Identifier valueProperty ("value");

    // The text of an element is the text of its first child node; an element without content,
    // or whose first child is another element, has none.
    juce::String textOf (const juce::XmlElement& element)
    {
        // <key>Cutoff</key> has one text child and gives "Cutoff"; <key/> has no child and gives
        // an empty text.
        const auto* first = element.getFirstChildElement();
        return first != nullptr && first->isTextElement() ? first->getText() : juce::String();
    }

    const Parameter* findParameter (const ParameterList& parameters, const juce::String& id)
    {
        // Linear search by id; null when no parameter has it, so callers skip keys they do not
        // know.
        for (const auto& parameter : parameters)
            if (id == parameter->id.c_str())
                return parameter.get();

        return nullptr;
    }

    void setValueText (juce::ValueTree& tree, const juce::String& id, const juce::String& text)
    {
        // A key with no matching PARAM child is ignored, so a preset cannot add parameters the
        // default tree lacks.
        auto child = tree.getChildWithProperty (idProperty, id);
        if (child.isValid())
            child.setProperty (valueProperty, text, nullptr);
    }

    // The texts of a "Categories" array; an empty entry names no category.
    void addCategories (const juce::XmlElement& array, std::vector<juce::String>& categories)
    {
        for (const auto* item : array.getChildIterator())
        {
            const auto text = textOf (*item);
            if (text.isNotEmpty())
                categories.push_back (text);
        }
    }

    // The stored value for a "string" entry, or false when the text names no value.
    bool valueForText (const Parameter& parameter, const juce::String& text, int& value)
    {
        // A choice parameter stores its choice's index: a text equal to choices[2].name gives 2,
        // and a text matching no choice sets nothing.
        if (parameter.choices != nullptr)
        {
            const auto& choices = *parameter.choices;
            for (size_t i = 0; i < choices.size(); ++i)
            {
                if (text == choices[i].name.c_str())
                {
                    value = static_cast<int> (i);
                    return true;
                }
            }

            return false;
        }

        if ((parameter.flags & ParameterFlags::storedAsText) == 0)
            return false;

        value = 0;
        if (parameter.valueText == nullptr)
            return true;

        // Tries each integer step from minimum to maximum; with a range of 0 to 3, valueText is
        // called for 0, 1, 2 and 3. A text none of them produces keeps 0 and still counts as read.
        for (int i = static_cast<int> (parameter.minimum); static_cast<float> (i) <= parameter.maximum; ++i)
        {
            if (text == parameter.valueText (i))
            {
                value = i;
                break;
            }
        }

        return true;
    }
}

juce::String PresetParser::formatValue (float value)
{
    // Six significant digits hold every hundredth of the host's grid below 10000; from there on
    // the hundredths take one or two digits more, or a saved 12345.67 Hz would come back as 12345.7.
    const float magnitude = std::fabs (value);
    int digits = 6;
    // 12345.67 lies in [10000, 100000) and gets 7 digits; 123456.78 gets 8; below 10000, and from
    // a million on, 6 digits are used.
    if (magnitude >= 10000.0f && magnitude < 1000000.0f)
        digits = magnitude < 100000.0f ? 7 : 8;

    // std::to_chars never looks at the locale, unlike printf and streams.
    char buffer[32] = {};
    // One byte is kept spare, and the length comes from result.ptr, since to_chars writes no
    // terminator.
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer) - 1, value, std::chars_format::general, digits);
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

std::unique_ptr<ParsedPreset> PresetParser::readPreset (juce::ValueTree defaultTree, const juce::XmlElement* dictionary,
                                                        const ParameterList& parameters) const
{
    auto result = std::make_unique<ParsedPreset>();
    // The dictionary overwrites a copy of the defaults, so any parameter it omits keeps its
    // default value.
    result->state = defaultTree.createCopy();

    if (dictionary == nullptr)
        return result;

    // key carries over from element to element; a value element before any key is looked up under
    // an empty id.
    juce::String key;

    for (const auto* element : dictionary->getChildIterator())
    {
        const auto& tag = element->getTagName();

        if (tag == "key")
        {
            key = textOf (*element);
        }
        else if (tag == "real" || tag == "integer")
        {
            // The text is stored unparsed; "0.5" becomes the property text "0.5".
            setValueText (result->state, key, textOf (*element));
        }
        else if (tag == "string")
        {
            const auto text = textOf (*element);
            const auto* parameter = findParameter (parameters, key);
            int value = 0;

            // The integer is stored as its decimal text, so choice 2 becomes "2".
            if (text.isNotEmpty() && parameter != nullptr && valueForText (*parameter, text, value))
                setValueText (result->state, key, juce::String (value));
        }
        else if (tag == "array" && key == "Categories")
        {
            // Only an array whose preceding key is "Categories" is read; any other array is
            // skipped.
            addCategories (*element, result->categories);
        }
    }

    return result;
}

std::vector<juce::String> PresetParser::readCategories (const juce::XmlElement* dictionary)
{
    std::vector<juce::String> categories;
    if (dictionary == nullptr)
        return categories;

    juce::String key;

    // The same walk as readPreset, but only the categories are collected and every value is
    // ignored.
    for (const auto* element : dictionary->getChildIterator())
    {
        const auto& tag = element->getTagName();

        if (tag == "key")
            key = textOf (*element);
        else if (tag == "array" && key == "Categories")
            addCategories (*element, categories);
    }

    return categories;
}

std::unique_ptr<juce::XmlElement> PresetParser::writePreset (juce::ValueTree tree, const ParameterList& parameters,
                                                             std::vector<juce::String> categories) const
{
    auto root = std::make_unique<juce::XmlElement> ("plist");
    root->setAttribute ("version", "1.0");
    auto* dictionary = root->createNewChildElement ("dict");

    // Categories come first in the dict and are written in lower case.
    if (! categories.empty())
    {
        dictionary->createNewChildElement ("key")->addTextElement ("Categories");
        auto* array = dictionary->createNewChildElement ("array");
        for (const auto& category : categories)
            array->createNewChildElement ("string")->addTextElement (category.toLowerCase());
    }

    for (const auto& child : tree)
    {
        const auto id = child.getProperty (idProperty).toString();
        const auto* parameter = findParameter (parameters, id);
        // Every child is written under its id, whether or not a parameter has that id.
        dictionary->createNewChildElement ("key")->addTextElement (id);

        // A preset never holds a value that is no finite number; the parameter's default stands in.
        const auto stored = child.getProperty (valueProperty);
        // A stored value that is not a finite number gives way to the parameter's default, or to 0
        // when no parameter has the id.
        const float value = PresetInput::isFiniteValue (stored) ? static_cast<float> (static_cast<double> (stored))
                                                                : (parameter != nullptr ? parameter->defaultValue : 0.0f);
        // Clamped before the cast: a value read from a file can be any number, and converting one
        // beyond the int range is undefined.
        const int integral = std::isfinite (value) ? static_cast<int> (std::clamp (value, -1.0e9f, 1.0e9f)) : 0;

        // A choice is saved by name: integral 1 with three choices writes choices[1].name, and an
        // index outside the list writes an empty string.
        if (parameter != nullptr && parameter->choices != nullptr)
        {
            const auto& choices = *parameter->choices;
            const auto name = integral >= 0 && static_cast<size_t> (integral) < choices.size() ? juce::String (choices[static_cast<size_t> (integral)].name)
                                                                                              : juce::String();
            dictionary->createNewChildElement ("string")->addTextElement (name);
        }
        else if (parameter != nullptr && (parameter->flags & ParameterFlags::storedAsText) != 0 && parameter->valueText != nullptr)
        {
            // valueText turns the integer step into the text that valueForText searches for when
            // the preset is read.
            dictionary->createNewChildElement ("string")->addTextElement (parameter->valueText (integral));
        }
        else
        {
            // Every other value is written as a "real" through formatValue.
            dictionary->createNewChildElement ("real")->addTextElement (formatValue (value));
        }
    }

    return root;
}

std::unique_ptr<PresetPackInfo> PresetParser::readPackInfo (const juce::XmlElement* dictionary) const
{
    // Never null: a null dictionary gives an info with empty name and description.
    auto info = std::make_unique<PresetPackInfo>();
    if (dictionary == nullptr)
        return info;

    juce::String key;

    for (const auto* element : dictionary->getChildIterator())
    {
        if (element->hasTagName ("key"))
        {
            key = textOf (*element);
        }
        else if (element->hasTagName ("string"))
        {
            // Only "string" values after "PackName" or "PackDescription" count; a later pair
            // overwrites an earlier one, and a missing pair leaves its field empty.
            if (key == "PackName")
                info->name = textOf (*element);
            else if (key == "PackDescription")
                info->description = textOf (*element);
        }
    }

    return info;
}
