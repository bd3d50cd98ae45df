#include "PresetTestSupport.h"

#include "engine/dsp/BeatDivision.h"
#include "engine/presets/PresetInput.h"
#include "engine/presets/PresetParser.h"

#include <clocale>
#include <limits>

class PresetParserTest : public TemporaryHome
{
};

namespace
{
    // A small list with the two kinds of parameter that preset files hold as text.
    class TextValueList : public ParameterList
    {
    public:
        TextValueList()
        {
            static const ParameterChoiceList modes { { "Soft" }, { "Hard" }, { "Fold" } };

            ParameterRange choice;
            choice.maximum = 2.0f;
            choice.unit = ParameterUnit::integer;
            choice.flags = ParameterFlags::discrete;
            choice.choices = &modes;
            addParameter().setUp ("Mode", choice, 0.0f);

            ParameterRange rate;
            rate.maximum = 17.0f;
            rate.unit = ParameterUnit::integer;
            rate.flags = ParameterFlags::discrete | ParameterFlags::storedAsText;
            rate.valueText = beatDivisionName;
            addParameter().setUp ("Rate", rate, 4.0f);

            ParameterRange level;
            level.maximum = 1.0f;
            addParameter().setUp ("Level", level, 1.0f);
        }
    };

    juce::ValueTree treeOf (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::ValueTree tree ("Parameters");
        for (const auto& [id, value] : values)
        {
            juce::ValueTree child ("PARAM");
            child.setProperty ("id", id, nullptr);
            child.setProperty ("value", value, nullptr);
            tree.appendChild (child, nullptr);
        }

        return tree;
    }

    juce::String valueIn (const juce::ValueTree& tree, const char* id)
    {
        return tree.getChildWithProperty ("id", id).getProperty ("value").toString();
    }

    std::unique_ptr<ParsedPreset> read (const juce::String& document, const juce::ValueTree& defaults, const ParameterList& list)
    {
        const auto root = PresetInput::parseXml (document);
        EXPECT_NE (root, nullptr);
        return PresetParser().readPreset (defaults, root != nullptr ? root->getFirstChildElement() : nullptr, list);
    }

    juce::String dictionary (const juce::String& body)
    {
        return "<?xml version=\"1.0\"?><plist><dict>" + body + "</dict></plist>";
    }
}

TEST_F (PresetParserTest, FormatsValuesWithSixSignificantDigitsAndTheHundredthsAbove10000)
{
    const struct { double value; const char* text; } cases[] = {
        { 81.27691650390625, "81.2769" }, { 0.85, "0.85" }, { 20.0, "20" }, { 2.971107006072998, "2.97111" },
        { 400.00006103515625, "400" }, { 0.00001, "1e-05" }, { 0.0001, "0.0001" }, { 999999.0, "999999" },
        { 1000000.0, "1e+06" }, { -0.99, "-0.99" }, { 0.0, "0" }, { -180.0, "-180" },
        // From 10000 on, the hundredths of the host's grid take more digits.
        { 12345.67, "12345.67" }, { 19999.99, "19999.99" }, { 20000.0, "20000" }, { -10000.01, "-10000.01" },
        { 123456.78, "123456.78" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetParser::formatValue (static_cast<float> (c.value)), c.text) << c.value;
}

TEST_F (PresetParserTest, FormatsValuesInTheCLocaleWhateverTheProcessLocale)
{
    bool switched = false;
    juce::String text;
    {
        const ScopedLocale comma (LC_NUMERIC, { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8" });
        switched = comma.applied();
        text = PresetParser::formatValue (0.85f);
    }

    if (! switched)
        GTEST_SKIP() << "no locale with a decimal comma installed";

    EXPECT_EQ (text, "0.85");
}

TEST_F (PresetParserTest, WritesTheDefaultTreeInTheExactTextFormat)
{
    FlangerProcessor processor;
    const auto xml = processor.presetParser->writePreset (processor.defaultState, processor.getKernel().getParameters(), {});

    const char* const pairs[][2] = {
        { "DelayFeedback", "0.5" }, { "DelayTime", "2.75" }, { "DryWet", "100" }, { "EnvelopeAmount", "0" },
        { "EnvelopeAttack", "20" }, { "EnvelopeRelease", "200" }, { "InputFilterFrequency", "400" },
        { "InputFilterResonance", "0" }, { "InputFilterType", "0" }, { "InputGain", "0" }, { "LFOBDestination", "0" },
        { "LFODepthA", "50" }, { "LFODepthB", "0" }, { "LFOFreeRateA", "1" }, { "LFOFreeRateB", "1" },
        { "LFOOffsetA", "0" }, { "LFOOffsetB", "0" }, { "LFOPhaseA", "0" }, { "LFOPhaseB", "0" },
        { "LFOSyncModeA", "0" }, { "LFOSyncModeB", "0" }, { "LFOSyncRateA", "4" }, { "LFOSyncRateB", "4" },
        { "LFOTypeA", "0" }, { "LFOTypeB", "0" }, { "Polarity", "0" }, { "Width", "0" },
    };

    juce::String expected ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<plist version=\"1.0\">\r\n  <dict>\r\n");
    for (const auto& pair : pairs)
        expected << "    <key>" << pair[0] << "</key>\r\n    <real>" << pair[1] << "</real>\r\n";
    expected << "  </dict>\r\n</plist>\r\n";

    EXPECT_EQ (xml->toString(), expected);
}

TEST_F (PresetParserTest, WritesCategoriesFirstInLowerCase)
{
    const TextValueList list;
    const auto xml = PresetParser().writePreset (treeOf ({ { "Level", "0.25" } }), list, { "Bass", "LEAD" });

    const juce::String expected ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<plist version=\"1.0\">\r\n  <dict>\r\n"
                                 "    <key>Categories</key>\r\n    <array>\r\n      <string>bass</string>\r\n"
                                 "      <string>lead</string>\r\n    </array>\r\n"
                                 "    <key>Level</key>\r\n    <real>0.25</real>\r\n  </dict>\r\n</plist>\r\n");
    EXPECT_EQ (xml->toString(), expected);
}

TEST_F (PresetParserTest, WritesChoicesAndTextValuesAsStrings)
{
    const TextValueList list;
    const auto xml = PresetParser().writePreset (treeOf ({ { "Mode", "2" }, { "Rate", "9" }, { "Other", "3.5" } }), list, {});
    const auto* dict = xml->getFirstChildElement();

    ASSERT_EQ (dict->getNumChildElements(), 6);
    EXPECT_EQ (dict->getChildElement (1)->getTagName(), "string");
    EXPECT_EQ (dict->getChildElement (1)->getAllSubText(), "Fold");
    EXPECT_EQ (dict->getChildElement (3)->getAllSubText(), "5/16");
    EXPECT_EQ (dict->getChildElement (5)->getTagName(), "real");
    EXPECT_EQ (dict->getChildElement (5)->getAllSubText(), "3.5");
}

TEST_F (PresetParserTest, WritesTheDefaultForAValueThatIsNoFiniteNumber)
{
    // However such a value got into the tree, a preset file never holds it.
    const TextValueList list;
    auto tree = treeOf ({ { "Level", "1e99999999999" }, { "Rate", "0e99999999999" }, { "Other", "inf" } });
    tree.appendChild (juce::ValueTree ("PARAM").setProperty ("id", "Mode", nullptr)
                                               .setProperty ("value", std::numeric_limits<double>::quiet_NaN(), nullptr), nullptr);

    const auto xml = PresetParser().writePreset (tree, list, {});
    const auto* dict = xml->getFirstChildElement();
    ASSERT_EQ (dict->getNumChildElements(), 8);
    EXPECT_EQ (dict->getChildElement (1)->getAllSubText(), "1") << "Level's default";
    EXPECT_EQ (dict->getChildElement (3)->getAllSubText(), "2/1") << "Rate's default, as its text";
    EXPECT_EQ (dict->getChildElement (5)->getAllSubText(), "0") << "no parameter: 0";
    EXPECT_EQ (dict->getChildElement (7)->getAllSubText(), "Soft") << "Mode's default choice";
}

TEST_F (PresetParserTest, ReadsEntriesAsTheFileGivesThem)
{
    const TextValueList list;
    const auto defaults = treeOf ({ { "Mode", "0" }, { "Rate", "4" }, { "Level", "1" } });

    const struct
    {
        const char* what;
        const char* body;
        const char* mode;
        const char* rate;
        const char* level;
    } cases[] = {
        { "nothing given keeps defaults", "", "0", "4", "1" },
        { "real", "<key>Level</key><real>0.5</real>", "0", "4", "0.5" },
        { "integer read as real", "<key>Level</key><integer>3</integer>", "0", "4", "3" },
        { "second pair wins", "<key>Level</key><real>0.2</real><key>Level</key><real>0.7</real>", "0", "4", "0.7" },
        { "several values for one key", "<key>Level</key><real>0.2</real><real>0.3</real>", "0", "4", "0.3" },
        { "true and false ignored", "<key>Level</key><true/><key>Mode</key><false/>", "0", "4", "1" },
        { "choice by name", "<key>Mode</key><string>Hard</string>", "1", "4", "1" },
        { "unknown choice ignored", "<key>Mode</key><string>Loud</string>", "0", "4", "1" },
        { "value text", "<key>Rate</key><string>1/16</string>", "0", "15", "1" },
        { "unknown value text gives 0", "<key>Rate</key><string>7/7</string>", "0", "0", "1" },
        { "empty string skipped", "<key>Rate</key><string></string>", "0", "4", "1" },
        { "empty real stores empty text", "<key>Level</key><real/>", "0", "4", "" },
        { "unknown key ignored", "<key>Nope</key><real>9</real>", "0", "4", "1" },
        { "value before any key ignored", "<real>9</real><key>Level</key>", "0", "4", "1" },
        { "empty key resets the key", "<key>Level</key><key/><real>9</real>", "0", "4", "1" },
        { "key case matters", "<key>level</key><real>9</real>", "0", "4", "1" },
        { "nested element as value text", "<key>Level</key><real><b>2</b></real>", "0", "4", "" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = read (dictionary (c.body), defaults, list);
        EXPECT_EQ (valueIn (parsed->state, "Mode"), c.mode) << c.what;
        EXPECT_EQ (valueIn (parsed->state, "Rate"), c.rate) << c.what;
        EXPECT_EQ (valueIn (parsed->state, "Level"), c.level) << c.what;
        EXPECT_TRUE (parsed->categories.empty()) << c.what;
    }

    EXPECT_EQ (valueIn (defaults, "Level"), "1") << "the default tree itself is never changed";
}

TEST_F (PresetParserTest, ReadsCategories)
{
    const TextValueList list;
    const auto defaults = treeOf ({ { "Level", "1" } });

    const struct { const char* body; std::vector<juce::String> expected; } cases[] = {
        { "<key>Categories</key><array/>", {} },
        { "<key>Categories</key><array><string></string></array>", {} },
        { "<key>Categories</key><array><string>bass</string><foo>Lead</foo><string/></array>", { "bass", "Lead" } },
        { "<key>Other</key><array><string>bass</string></array>", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (read (dictionary (c.body), defaults, list)->categories, c.expected) << c.body;
}

TEST_F (PresetParserTest, ReadsTheStandardPropertyListStyleAndAnyDictionaryName)
{
    FlangerProcessor processor;
    const auto& list = processor.getKernel().getParameters();

    const juce::String factoryStyle ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                     "<plist version=\"1.0\">\n<dict>\n\t<key>Categories</key>\n\t<array/>\n"
                                     "\t<key>DryWet</key>\n\t<real>50</real>\n</dict>\n</plist>\n");
    const auto parsed = read (factoryStyle, processor.defaultState, list);
    EXPECT_EQ (valueIn (parsed->state, "DryWet"), "50");
    EXPECT_EQ (valueIn (parsed->state, "DelayTime"), valueIn (processor.defaultState, "DelayTime"));

    const auto other = read ("<plist><anything><key>Width</key><real>0.5</real></anything></plist>", processor.defaultState, list);
    EXPECT_EQ (valueIn (other->state, "Width"), "0.5");

    const auto empty = PresetParser().readPreset (processor.defaultState, nullptr, list);
    EXPECT_TRUE (empty->state.isEquivalentTo (processor.defaultState));
}

TEST_F (PresetParserTest, WritingWhatWasReadGivesTheSameText)
{
    FlangerProcessor processor;
    const auto& list = processor.getKernel().getParameters();
    const PresetParser parser;

    auto tree = processor.defaultState.createCopy();
    tree.getChildWithProperty ("id", "DryWet").setProperty ("value", 81.27691650390625, nullptr);
    tree.getChildWithProperty ("id", "LFOFreeRateA").setProperty ("value", 0.061414070427417755, nullptr);

    const auto first = parser.writePreset (tree, list, { "Wide", "bass" })->toString();
    const auto root = PresetInput::parseXml (first);
    const auto parsed = parser.readPreset (processor.defaultState, root->getFirstChildElement(), list);
    const auto second = parser.writePreset (parsed->state, list, parsed->categories)->toString();

    EXPECT_EQ (first, second);
    EXPECT_TRUE (first.contains ("<real>81.2769</real>"));
    EXPECT_TRUE (first.contains ("<real>0.0614141</real>"));
}

TEST_F (PresetParserTest, ChoicesNamedForTheHostAreStoredAsTheirNumbers)
{
    // Hosts and the editor show these parameters by their names; preset files and host states
    // keep the numbers they always held, so both read back as before, in either direction.
    const struct
    {
        const char* id;
        float value;
        const char* inPreset;
        const char* inState;
    } choices[] = {
        { "InputFilterType", 1.0f, "1", "1.0" },
        { "LFOSyncModeA", 1.0f, "1", "1.0" },
        { "LFOSyncRateA", 10.0f, "10", "10.0" },
        { "LFOTypeA", 3.0f, "3", "3.0" },
        { "LFOTypeB", 5.0f, "5", "5.0" },
        { "LFOBDestination", 2.0f, "2", "2.0" },
        { "Polarity", 1.0f, "1", "1.0" },
    };

    FlangerProcessor processor;
    for (const auto& c : choices)
        setValue (processor, c.id, c.value);

    const auto file = processor.userPresetFile ("Choices");
    ASSERT_TRUE (processor.writeUserPreset (file, {}).wasOk());
    const auto document = file.loadFileAsString();
    const auto state = stateText (processor);
    EXPECT_FALSE (document.contains ("<string>")) << document;

    const auto root = PresetInput::parseXml (document);
    ASSERT_NE (root, nullptr);
    const auto parsed = processor.presetParser->readPreset (processor.defaultState, root->getFirstChildElement(),
                                                            processor.getKernel().getParameters());

    for (const auto& c : choices)
    {
        SCOPED_TRACE (c.id);
        EXPECT_TRUE (document.contains (juce::String ("<key>") + c.id + "</key>\r\n    <real>" + c.inPreset + "</real>"));
        EXPECT_TRUE (state.contains (juce::String ("<PARAM id=\"") + c.id + "\" value=\"" + c.inState + "\"/>")) << state;
        EXPECT_EQ (valueIn (parsed->state, c.id).getFloatValue(), c.value);
    }
}

TEST_F (PresetParserTest, ReadsPackInformation)
{
    const auto root = PresetInput::parseXml (dictionary ("<key>PackName</key><string>Night</string><key>Other</key><string>x</string>"
                                                          "<key>PackDescription</key><string>Dark &amp; slow</string>"));
    const auto info = PresetParser().readPackInfo (root->getFirstChildElement());
    EXPECT_EQ (info->name, "Night");
    EXPECT_EQ (info->description, "Dark & slow");
}

TEST (PresetInput, RefusesDocumentsTheXmlParserCannotTakeSafely)
{
    const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);
    const auto bomb = juce::String ("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"&a;&a;\">]><plist>&a;</plist>");
    const auto quotedTrick = juce::String::repeatedString ("<a b=\"/>\">", 1000);
    const auto huge = "<plist>" + juce::String::repeatedString ("x", static_cast<int> (PresetInput::maxDocumentBytes)) + "</plist>";
    const auto endlessInstruction = juce::String ("<t><??>>");
    const auto instructionInBody = juce::String ("<?xml version=\"1.0\"?><plist><?pi x?><dict/></plist>");
    const auto instructionInTag = juce::String ("<??><t n=\"\"><d=<??>>");

    for (const auto& text : { deep, bomb, quotedTrick, huge, endlessInstruction, instructionInBody, instructionInTag })
        EXPECT_EQ (PresetInput::parseXml (text), nullptr) << text.substring (0, 40);

    const auto nested = juce::String::repeatedString ("<a>", 60) + juce::String::repeatedString ("</a>", 60);
    EXPECT_NE (PresetInput::parseXml (nested), nullptr);
    EXPECT_NE (PresetInput::parseXml ("<plist><!-- <a><a> --><dict a=\"x/>\"/></plist>"), nullptr);
    EXPECT_NE (PresetInput::parseXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist>\n<plist><dict/></plist>"), nullptr);
}

TEST (PresetInputText, AcceptsOnlyStrictUtf8)
{
    const struct
    {
        const char* bytes;
        bool valid;
    } cases[] = {
        { "plain ascii", true },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8", true },
        { "\xc0\xaf", false },             // overlong
        { "\xe0\x80\xaf", false },         // overlong
        { "\xed\xa0\x80", false },         // surrogate
        { "\xf4\x90\x80\x80", false },     // beyond Unicode
        { "\xf8\x88\x80\x80\x80", false }, // five-byte form JUCE's own check lets through
        { "\xff", false },
        { "ok\xc3", false },               // cut off at the end
        { "\xc3x", false },                // missing continuation
        // The same after runs of ASCII, which are read eight bytes at a time.
        { "long ascii text with no mark at all", true },
        { "0123456\xc3\xa9 and more ascii after it", true },   // a character across eight bytes
        { "01234567caf\xc3\xa9 \xf0\x9f\x8e\xb8 ascii again", true },
        { "01234567\xff", false },
        { "0123456\xe0\x80\xaf", false },                       // overlong across eight bytes
        { "0123456789abcdef\xed\xa0\x80 tail", false },         // surrogate after two runs
        { "0123456789abcde\xc3", false },                         // cut off at the end
        { "01234567\xc3x23456789", false },                       // missing continuation
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetInput::isStrictUtf8 (c.bytes, std::strlen (c.bytes)), c.valid) << c.bytes;
}

TEST (PresetInputText, RefusesMalformedUtf8)
{
    const char bytes[] = "<plist><dict><key>A</key><string>\xff\xff\xff\xff</string></dict></plist>";
    EXPECT_EQ (PresetInput::parseXml (juce::String::fromUTF8 (bytes)), nullptr);
}
