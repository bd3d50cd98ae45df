// kovrin-host: a command-line VST3 host for checking the built module from the outside.

#include "CommandLineFiles.h"
#include "HostedEditor.h"
#include "HostedPlugin.h"
#include "ModuleFactoryInfo.h"
#include "WavFiles.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // Opens every usage text: usageOf places it before the chosen command texts and the footer.
    const char* const header = "kovrin-host: loads a VST3 module through JUCE's VST3 hosting, as a DAW does.\n\nusage:\n";

    // Each command's usage, on its own for "COMMAND --help" and all together for "--help", with
    // what it takes: its operands and the options it reads (any other option is a usage error).
    const struct CommandUsage
    {
        // Matched exactly against the first operand by findCommand.
        const char* name;
        // Operand names in order; main compares their count with the operands given after the
        // command and lists them in the error when the counts differ.
        std::vector<const char*> operands;
        // Options as typed; main refuses any entry of optionsGiven missing here. --help and -h
        // never reach optionsGiven, so every command takes them.
        std::vector<std::string> options;
        // Raw text already indented for the usage listing; usageOf concatenates these unchanged.
        const char* text;
    } commandUsages[] = {
        { "info", { "BUNDLE" }, {}, R"(  kovrin-host info BUNDLE
      The module's factory and classes (read from GetPluginFactory directly), JUCE's plug-in
      description, and every parameter: index, VST3 ID, name, normalised default, default text,
      VST3 step count, flags, and the texts of sample values. Also MIDI, tail, programs and layouts.
)" },
        { "layouts", { "BUNDLE" }, {}, R"(  kovrin-host layouts BUNDLE
      Which bus layouts the plug-in accepts: mono->mono, stereo->stereo, stereo->mono,
      mono->stereo, 5.1->5.1.
)" },
        { "state", { "BUNDLE" }, { "--in", "--set", "--norm", "--out" }, R"(  kovrin-host state BUNDLE [--in FILE] [--set ID=VALUE ...] [--norm ID=VALUE ...] [--out FILE]
      Restores the component state chunk from FILE (if given), sets parameters, then prints the
      chunk the component reports (IComponent::getState) as a hex dump and saves it to FILE.
)" },
        { "editor", { "BUNDLE" }, { "--resize", "--show" }, R"(  kovrin-host editor BUNDLE [--resize WxH ...] [--show SECONDS]
      Opens the plug-in's editor through its VST3 view in a window on the desktop (needs a
      display) and prints the size the view opens at; each --resize asks the view for a size as a
      user dragging the window's corner would and prints the size it accepted (1 to 65536 pixels
      each way). --show keeps the window open for that many seconds, up to 3600.
)" },
        { "render", { "IN.wav", "OUT.wav" }, { "--plugin", "--set", "--norm", "--tempo", "--playing", "--block", "--rate", "--bypass", "--mono" }, R"(  kovrin-host render IN.wav OUT.wav [options]
      Processes a WAV file through the plug-in and writes 32-bit float WAV.
        --plugin BUNDLE  the module to load (default: the one this build made)
        --set ID=VALUE   set a parameter to a plain value or a choice's name (repeatable)
        --norm ID=VALUE  set a parameter to a normalised value 0..1 (repeatable)
        --tempo BPM      host tempo, 1 to 999 (default 120), time signature 4/4
        --playing        transport playing: the position advances by each block (default stopped)
        --block N        block size in samples, 1 to 1048576 (default 512)
        --rate SR        sample rate told to the plug-in, 8000 to 768000 (default: the file's; no
                         resampling)
        --bypass         bypass the plug-in through its VST3 bypass parameter, as --set Bypass=On
        --mono           run mono->mono (the input channels are averaged), else stereo->stereo
)" },
    };

    // Appended after the command texts in every usage, whether for one command or for all.
    const char* const footer = R"(
Every command takes --help (or -h) and prints its own usage.

Parameters are named by their name exactly as info lists it (the flanger's string IDs, in their
case, and Bypass), by their VST3 ID (decimal or 0x-hex), or the bypass by byps. Plain values are
converted by the plug-in itself: the value's text, as typed, goes through its VST3 string-to-value
conversion (a number, a number and its unit, or a choice's name such as "tri"), and the resulting
text is printed back ("set" lines). A text the plug-in cannot read stops the command before it
writes anything, with the values the parameter takes. --set Bypass=On bypasses the plug-in as
--bypass does. Option values are plain decimal numbers (no exponent, no hex).

Output is plain text: "key: value" lines, and tab-separated rows that start with their kind.
Exit status 0 on success, 1 on a usage error, 2 when the module or a file fails.
)";

    // Linear search by exact name; null for an unknown command, which main reports with the full
    // usage.
    const CommandUsage* findCommand (const std::string& name)
    {
        for (const auto& command : commandUsages)
            if (name == command.name)
                return &command;

        return nullptr;
    }

    // The usage of every command, or of one.
    std::string usageOf (const CommandUsage* only = nullptr)
    {
        // With only set, the result is header + that one command's text + footer; with null it
        // holds all five command texts in table order.
        std::string text = header;
        for (const auto& command : commandUsages)
            if (only == nullptr || only == &command)
                text += command.text;

        return text + footer;
    }

    // Defined after header, commandUsages and footer in this file, so its dynamic initialisation
    // runs after theirs. Printed for top-level --help and after parse errors.
    const std::string usage = usageOf();

    // The sample rates the plug-in is run at.
    constexpr double minimumRate = 8000.0, maximumRate = 768000.0;

    // Filled by parseArguments, checked by main against the chosen command, then read by the run
    // functions.
    struct Arguments
    {
        // Index 0 is the command; render's file names at 1 and 2 may be any bytes, and main checks
        // the others for UTF-8.
        std::vector<std::string> operands; // the command first; file names stay the bytes given
        std::vector<int> operandPositions; // each one's place among the arguments, from 1
        // Every option as typed, in order, duplicates included; --in and --out are recorded here
        // too.
        std::vector<std::string> optionsGiven;
        // "ID=VALUE" texts kept unparsed until applySettings, in the order given.
        juce::StringArray plainSettings, normalisedSettings;
        std::vector<std::pair<int, int>> resizes; // width and height
        std::string inFile, outFile;
        // Used only by render; info, layouts, state and editor take their bundle as an operand.
        juce::String plugin { KOVRIN_DEFAULT_BUNDLE };
        double tempo = 120.0;
        // Stopped by default, matching the usage; only --playing sets it.
        bool playing = false;
        int block = 512;
        // Zero means "use the file's rate"; runRender tests for exactly that.
        double rate = 0.0;
        // Zero leaves the editor open only long enough to report its sizes.
        double showSeconds = 0.0;
        bool bypass = false;
        bool mono = false;
        // Set by --help or -h anywhere on the line; main prints that command's usage once the
        // command is known.
        bool help = false;
    };

    // Text already checked to be UTF-8.
    juce::String fromChecked (const std::string& utf8)
    {
        // The byte count is passed explicitly rather than relying on a terminator.
        return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
    }

    bool gave (const Arguments& args, const std::string& option)
    {
        // Exact match against options as typed, so "--set" given twice is still found.
        return std::find (args.optionsGiven.begin(), args.optionsGiven.end(), option) != args.optionsGiven.end();
    }

    // An argument's bytes for a message, any that are not UTF-8 as \xNN.
    juce::String shown (const std::string& bytes)
    {
        // printable escapes the non-UTF-8 bytes, so its result can go through fromChecked.
        return fromChecked (CommandLineFiles::printable (bytes));
    }

    // A plain decimal number, as a user types an option's value: digits with an optional sign and
    // decimal point, nothing else ("120abc", "0x78", "1e-300", "inf" are none).
    bool readDecimal (const juce::String& text, double& value)
    {
        // The checks below work on bytes of the trimmed text, so surrounding spaces are allowed.
        const auto trimmed = text.trim().toStdString();
        const auto* first = trimmed.data();
        const auto* last = trimmed.data() + trimmed.size();

        // One leading sign is skipped here and applied at the end, so "+5" and "-5" are both read
        // although only the digits reach from_chars.
        if (first != last && (*first == '-' || *first == '+'))
            ++first;

        // Only digits and points may fill what follows the sign: "12.5" has 3 digits + 1 point = 4
        // characters and passes; "1e5" has 2 + 0 against 3 characters and fails; "1.2.3" has 2
        // points and fails.
        const auto digits = std::count_if (first, last, [] (char c) { return c >= '0' && c <= '9'; });
        const auto points = std::count (first, last, '.');
        if (digits == 0 || points > 1 || digits + points != last - first)
            return false;

        double read = 0.0;
        // The fixed format takes no exponent; a range error or an unread tail also refuses the
        // text.
        const auto result = std::from_chars (first, last, read, std::chars_format::fixed);
        if (result.ec != std::errc() || result.ptr != last)
            return false;

        // trimmed is not empty here, since at least one digit was counted. For "-1.5", read is 1.5
        // and value becomes -1.5.
        value = trimmed.front() == '-' ? -read : read;
        return true;
    }

    // A plain decimal number with no fraction.
    bool readWholeDecimal (const juce::String& text, double& value)
    {
        // Refuses any point, so "512.0" and "512." fail although readDecimal reads both.
        return readDecimal (text, value) && ! text.containsChar ('.');
    }

    // Reads the arguments as given. Only the names of files the host reads or writes itself are
    // kept as bytes; every other argument becomes a juce::String, so it must be UTF-8.
    bool parseArguments (const std::vector<std::string>& args, Arguments& result, juce::String& error)
    {
        // i also advances inside value() and the --in/--out branch when an option consumes the
        // next argument.
        for (size_t i = 0; i < args.size(); ++i)
        {
            const auto& argument = args[i];

            // Handled before the UTF-8 check so these file names stay raw bytes; the next argument
            // is taken as the name even when it starts with "--".
            if (argument == "--in" || argument == "--out")
            {
                // A missing value ends parsing at once.
                if (i + 1 >= args.size())
                    return (error = argument + " needs a value", false);

                (argument == "--in" ? result.inFile : result.outFile) = args[++i];
                // Recorded so main can refuse it for commands other than state.
                result.optionsGiven.push_back (argument);
                continue;
            }

            // A non-UTF-8 argument cannot name a known option; only one that looks like an option
            // is refused here.
            if (! CommandLineFiles::isUtf8 (argument))
            {
                // An operand: a file name may be any bytes, the rest is checked once the command is known.
                if (argument.rfind ("--", 0) == 0)
                    return (error = "argument " + juce::String (static_cast<int> (i + 1)) + " is not UTF-8: " + shown (argument), false);

                // Kept as bytes with its position; main checks operands for UTF-8 for every
                // command except render.
                result.operands.push_back (argument);
                result.operandPositions.push_back (static_cast<int> (i + 1));
                continue;
            }

            // From here on the argument is known to be UTF-8.
            const auto arg = fromChecked (argument);

            // Consumes the next argument as this option's value, after checking that it is UTF-8.
            // On failure it sets error and returns empty without advancing i, and the check at the
            // end of the loop stops parsing.
            auto value = [&] () -> juce::String
            {
                if (i + 1 >= args.size())
                {
                    error = arg + " needs a value";
                    return {};
                }

                if (! CommandLineFiles::isUtf8 (args[i + 1]))
                {
                    error = "the value of " + arg + " (argument " + juce::String (static_cast<int> (i + 2)) + ") is not UTF-8: "
                            + shown (args[i + 1]);
                    return {};
                }

                return fromChecked (args[++i]);
            };

            // A number within the option's bounds; whole numbers only where a fraction means nothing.
            auto number = [&] (double& target, double minimum, double maximum, bool whole = false)
            {
                // value() may already have set error, which then wins over a range message.
                const auto text = value();
                if (error.isNotEmpty())
                    return;

                double read = 0.0;
                // Bounds are inclusive: --tempo 999 is taken, 999.5 is refused. The message shows
                // the bounds as whole numbers.
                if ((whole ? readWholeDecimal (text, read) : readDecimal (text, read)) && read >= minimum && read <= maximum)
                    target = read;
                else
                    error = arg + " takes " + (whole ? "a whole number" : "a number") + " from " + juce::String (static_cast<juce::int64> (minimum))
                            + " to " + juce::String (static_cast<juce::int64> (maximum)) + ", not \"" + text + "\"";
            };

            // Parsing goes on after help, so a malformed argument elsewhere is still reported
            // before any usage.
            if (arg == "--help" || arg == "-h")
            {
                result.help = true;
                continue;
            }

            // Anything not starting with "--" is an operand, including "-5" or a lone "-".
            if (! arg.startsWith ("--"))
            {
                // Pushes the original bytes; they equal arg here because the argument passed the
                // UTF-8 check.
                result.operands.push_back (argument);
                result.operandPositions.push_back (static_cast<int> (i + 1));
                continue;
            }

            // Recorded before dispatch; an unknown option still sets its error below.
            result.optionsGiven.push_back (argument);

            // On a missing value an empty entry is added, but error is set, so parsing stops at
            // the check below.
            if (arg == "--set")            result.plainSettings.add (value());
            else if (arg == "--norm")      result.normalisedSettings.add (value());
            else if (arg == "--plugin")    result.plugin = value();
            else if (arg == "--tempo")     number (result.tempo, 1.0, 999.0);
            else if (arg == "--block")
            {
                // Starts from the current block so a refused read leaves it as it was; error then
                // stops parsing.
                double samples = result.block;
                number (samples, 1.0, 1048576.0, true);
                // The whole-number check and the 1048576 bound make this conversion exact.
                result.block = static_cast<int> (samples);
            }
            else if (arg == "--rate")      number (result.rate, minimumRate, maximumRate);
            else if (arg == "--resize")
            {
                // "800x600" splits into "800" and "600"; the split ignores case, so "800X600"
                // works too. Without an x the height part is empty and fails, and "800x600x2"
                // fails on "600x2".
                const auto request = value();
                double width = 0.0, height = 0.0;
                const auto side = [] (const juce::String& text, double& pixels)
                {
                    // Each side must be a whole number from 1 to 65536.
                    return readWholeDecimal (text, pixels) && pixels >= 1.0 && pixels <= 65536.0;
                };

                const bool read = side (request.upToFirstOccurrenceOf ("x", false, true), width)
                                  && side (request.fromFirstOccurrenceOf ("x", false, true), height);

                // Keeps value()'s own message when the value itself was missing.
                if (read)
                    result.resizes.emplace_back (static_cast<int> (width), static_cast<int> (height));
                else if (error.isEmpty())
                    error = "--resize takes WxH, each a whole number from 1 to 65536, not \"" + request + "\"";
            }
            else if (arg == "--show")      number (result.showSeconds, 0.0, 3600.0);
            else if (arg == "--playing")   result.playing = true;
            else if (arg == "--bypass")    result.bypass = true;
            else if (arg == "--mono")      result.mono = true;
            else                           error = "unknown option " + arg;

            // The first error ends parsing; later arguments are never looked at.
            if (error.isNotEmpty())
                return false;
        }

        // error stays empty on every path that reaches here.
        return error.isEmpty();
    }

    // Every result line goes to stdout; errors go to stderr instead.
    void print (const juce::String& text)
    {
        std::cout << text << '\n';
    }

    // The "key: value" form the footer promises.
    void printKey (const juce::String& key, const juce::String& value)
    {
        print (key + ": " + value);
    }

    juce::String yesNo (bool value)
    {
        return value ? "yes" : "no";
    }

    // Always eight upper-case hex digits after "0x": 26 becomes "0x0000001A".
    juce::String hex32 (uint32_t value)
    {
        return "0x" + juce::String::toHexString (static_cast<juce::int64> (value)).paddedLeft ('0', 8).toUpperCase();
    }

    // JUCE's plug-in hosting names the running program by the path the dynamic linker gives for
    // this executable, and reads it as UTF-8 unchecked, as it does the working folder's.
    bool programPathIsUtf8 (std::string& path)
    {
        // dladdr on this function's own address names the object file it lies in, which is this
        // executable.
        Dl_info self {};
        // When dladdr gives no name there is nothing to check, so the path counts as acceptable.
        if (::dladdr (reinterpret_cast<void*> (&programPathIsUtf8), &self) == 0 || self.dli_fname == nullptr)
            return true;

        // Returned through path so main can show it in its message.
        path = self.dli_fname;
        return CommandLineFiles::isUtf8 (path);
    }

    // The module a checked argument names, or nothing with the error told.
    std::optional<juce::File> moduleOrReport (const juce::String& path)
    {
        // moduleFile turns the argument into a module file or explains why it cannot.
        juce::File module;
        std::string error;
        if (CommandLineFiles::moduleFile (path, module, error))
            return module;

        // Reported here so callers only return exit status 2.
        std::cerr << "error: " << error << '\n';
        return std::nullopt;
    }

    // Resolves the bundle, then loads it with setup; both kinds of failure go to stderr and yield
    // null.
    std::unique_ptr<HostedPlugin> loadOrReport (const juce::String& path, const HostedPlugin::Setup& setup)
    {
        const auto module = moduleOrReport (path);
        if (! module)
            return nullptr;

        juce::String error;
        auto plugin = HostedPlugin::load (*module, setup, error);

        if (plugin == nullptr)
            std::cerr << "error: " << error << '\n';

        return plugin;
    }

    // What a parameter takes, in the plug-in's own texts: a choice the names of its values or the
    // number of one (VST3 counts a discrete parameter's values from 0), any other parameter a
    // number from the text of its lowest value to that of its highest, with its unit when the
    // plug-in gives one.
    juce::String valuesTaken (const juce::AudioProcessorParameter& parameter)
    {
        // A step count above zero marks a discrete parameter.
        const int steps = HostedPlugin::stepCountOf (parameter);

        // steps + 1 values at even normalised spacing: with 2 steps the texts are those of 0, 0.5
        // and 1.
        if (steps > 0)
        {
            juce::StringArray names;
            for (int step = 0; step <= steps; ++step)
                names.add (parameter.getText (static_cast<float> (step) / static_cast<float> (steps), 1024));

            // The number form counts from 0, as VST3 numbers discrete values.
            return names.joinIntoString (", ") + " or a number 0 to " + juce::String (steps);
        }

        // A continuous parameter is described by the texts of its two normalised ends.
        const auto unit = parameter.getLabel();
        return "a number " + parameter.getText (0.0f, 1024) + " to " + parameter.getText (1.0f, 1024)
               + (unit.isNotEmpty() ? " " + unit : juce::String());
    }

    // " (did you mean NAME?)" when a parameter's name matches the key in another case, else nothing.
    juce::String sameNameInAnotherCase (HostedPlugin& plugin, const juce::String& key)
    {
        // Only the first case-insensitive match is offered; called only after the exact lookup has
        // failed.
        for (auto* parameter : plugin.getInstance().getParameters())
            if (parameter->getName (1024).equalsIgnoreCase (key))
                return " (did you mean " + parameter->getName (1024) + "?)";

        return {};
    }

    // Applies "ID=VALUE" settings and prints what the plug-in made of each. A plain value whose
    // text the plug-in cannot read stops the settings there: the plug-in would keep its value.
    bool applySettings (HostedPlugin& plugin, const juce::StringArray& settings, bool normalised)
    {
        // Applied in order, so a later setting of the same ID overrides an earlier one.
        for (const auto& setting : settings)
        {
            // Split at the first '=', so the value may itself contain '='; "Rate = 2" gives "Rate"
            // and "2".
            const auto key = setting.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto valueText = setting.fromFirstOccurrenceOf ("=", false, false).trim();

            // contains() is checked because, without '=', the key would be the whole text: "Rate"
            // alone would otherwise look like a key.
            if (key.isEmpty() || ! setting.contains ("="))
            {
                std::cerr << "error: expected ID=VALUE, got " << setting << '\n';
                return false;
            }

            // Unknown names stop the settings before anything is changed for this one.
            auto* parameter = plugin.findParameter (key);
            if (parameter == nullptr)
            {
                std::cerr << "error: no parameter " << key << sameNameInAnotherCase (plugin, key) << '\n';
                return false;
            }

            if (normalised)
            {
                double position = 0.0;
                // Same plain decimal form as the options, with inclusive bounds 0 and 1.
                if (! (readDecimal (valueText, position) && position >= 0.0 && position <= 1.0))
                {
                    std::cerr << "error: cannot set " << key << " to \"" << valueText << "\": --norm takes a number 0 to 1\n";
                    return false;
                }

                // Set by key, the same name findParameter resolved.
                plugin.setParameterNormalised (key, static_cast<float> (position));
            }
            else
            {
                // Asked before setting, so an unreadable text stops with the parameter unchanged
                // and lists what it takes.
                if (! plugin.readsParameterText (key, valueText))
                {
                    std::cerr << "error: cannot set " << key << " to \"" << valueText << "\": " << parameter->getName (1024)
                              << " takes " << valuesTaken (*parameter) << '\n';
                    return false;
                }

                // Safe to set only once the check above has passed.
                plugin.setParameterText (key, valueText);
            }

            // Tab-separated: the key, the text given, the resulting normalised value to six
            // decimals, and the plug-in's own text for it.
            print ("set\t" + key + "\t" + valueText + "\t" + juce::String (parameter->getValue(), 6) + "\t"
                   + plugin.getParameterText (key));
        }

        return true;
    }

    // Input and output sets checked by printLayouts, in the order the layouts usage lists them.
    const struct NamedLayout
    {
        const char* name;
        juce::AudioChannelSet input, output;
    } namedLayouts[] = {
        { "mono->mono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() },
        { "stereo->stereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() },
        { "stereo->mono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() },
        { "mono->stereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() },
        { "5.1->5.1", juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1() },
    };

    // One "layout" row per named pair, whether accepted or refused.
    void printLayouts (HostedPlugin& plugin)
    {
        for (const auto& layout : namedLayouts)
            print ("layout\t" + juce::String (layout.name) + "\t"
                   + (plugin.acceptsLayout (layout.input, layout.output) ? "accepted" : "refused"));
    }

    // Reads the factory straight from the module, apart from the JUCE load that runInfo does next.
    void printFactory (const juce::File& bundle)
    {
        ModuleFactoryInfo factory;
        juce::String error;

        // A failed read is printed as factory.error and info carries on with the JUCE description.
        if (! ModuleFactoryInfo::read (bundle, factory, error))
        {
            printKey ("factory.error", error);
            return;
        }

        printKey ("factory.vendor", factory.vendor);
        printKey ("factory.url", factory.url);
        printKey ("factory.email", factory.email);
        printKey ("factory.flags", hex32 (static_cast<uint32_t> (factory.flags)));
        printKey ("factory.classes", juce::String (static_cast<int> (factory.classes.size())));

        int index = 0;
        for (const auto& entry : factory.classes)
        {
            // Keys run class0., class1. and so on in factory order.
            const auto prefix = "class" + juce::String (index++) + ".";
            printKey (prefix + "cid", entry.classIdHex());
            printKey (prefix + "category", entry.category);
            printKey (prefix + "name", entry.name);
            printKey (prefix + "cardinality", juce::String (entry.cardinality));

            // The version-2 fields are printed only when the entry carries them.
            if (entry.hasVersion2Info)
            {
                printKey (prefix + "classFlags", hex32 (entry.classFlags));
                printKey (prefix + "subCategories", entry.subCategories);
                printKey (prefix + "vendor", entry.vendor);
                printKey (prefix + "version", entry.version);
                printKey (prefix + "sdkVersion", entry.sdkVersion);
            }
        }
    }

    // Sample points: the step count when it is 1 to 32, else 4. With 0 steps the texts are for 0,
    // 0.25, 0.5, 0.75 and 1; with 2 steps for 0, 0.5 and 1; with 100 steps back to 4 points.
    juce::String sampleTexts (juce::AudioProcessorParameter& parameter, int stepCount)
    {
        juce::StringArray texts;
        const int points = stepCount > 0 && stepCount <= 32 ? stepCount : 4;

        for (int i = 0; i <= points; ++i)
        {
            const float value = static_cast<float> (i) / static_cast<float> (points);
            // Each item is "normalised=text", with the normalised value at four decimals.
            texts.add (juce::String (value, 4) + "=" + parameter.getText (value, 1024));
        }

        return texts.joinIntoString (";");
    }

    // operands[1] is present: main has checked that info takes exactly one operand.
    int runInfo (const Arguments& args)
    {
        const auto bundle = moduleOrReport (fromChecked (args.operands[1]));
        if (! bundle)
            return 2;

        printFactory (*bundle);

        // The bundle path is resolved again here; the default Setup is used since info processes
        // no audio.
        auto plugin = loadOrReport (fromChecked (args.operands[1]), {});
        if (plugin == nullptr)
            return 2;

        const auto& description = plugin->getDescription();
        printKey ("name", description.name);
        printKey ("vendor", description.manufacturerName);
        printKey ("version", description.version);
        printKey ("category", description.category);
        printKey ("format", description.pluginFormatName);
        printKey ("fileOrIdentifier", description.fileOrIdentifier);
        printKey ("uniqueId", hex32 (static_cast<uint32_t> (description.uniqueId)));
        printKey ("deprecatedUid", hex32 (static_cast<uint32_t> (description.deprecatedUid)));
        printKey ("identifierString", description.createIdentifierString());
        printKey ("isInstrument", yesNo (description.isInstrument));
        printKey ("inputChannels", juce::String (description.numInputChannels));
        printKey ("outputChannels", juce::String (description.numOutputChannels));

        auto& instance = plugin->getInstance();
        printKey ("acceptsMidi", yesNo (instance.acceptsMidi()));
        printKey ("producesMidi", yesNo (instance.producesMidi()));
        printKey ("tailSeconds", juce::String (instance.getTailLengthSeconds()));
        printKey ("latencySamples", juce::String (instance.getLatencySamples()));
        printKey ("programs", juce::String (instance.getNumPrograms()));

        // Programs are listed by index with their names.
        for (int i = 0; i < instance.getNumPrograms(); ++i)
            print ("program\t" + juce::String (i) + "\t" + instance.getProgramName (i));

        // Input buses first, then output buses, each with its name and layout.
        for (int bus = 0; bus < instance.getBusCount (true); ++bus)
            print ("bus\tinput\t" + instance.getBus (true, bus)->getName() + "\t"
                   + instance.getChannelLayoutOfBus (true, bus).getDescription());

        for (int bus = 0; bus < instance.getBusCount (false); ++bus)
            print ("bus\toutput\t" + instance.getBus (false, bus)->getName() + "\t"
                   + instance.getChannelLayoutOfBus (false, bus).getDescription());

        printLayouts (*plugin);

        // The parameter list is taken once and used for both tables below.
        const auto infos = plugin->getParameterInfos();
        printKey ("parameters", juce::String (static_cast<int> (infos.size())));
        print ("# parameter\tindex\tvst3Id\tvst3IdHex\tname\tdefault\tdefaultText\tstepCount\tflags");

        for (const auto& info : infos)
        {
            juce::StringArray flags;
            if (info.automatable) flags.add ("automatable");
            if (info.isBypass) flags.add ("bypass");

            print ("parameter\t" + juce::String (info.index) + "\t" + info.id + "\t" + hex32 (info.vstId) + "\t"
                   + info.name + "\t" + juce::String (info.defaultNormalised, 6) + "\t" + info.defaultText + "\t"
                   + juce::String (info.stepCount) + "\t" + flags.joinIntoString (","));
        }

        print ("# texts\tname\tnormalised=text;...");
        // Parameters are looked up again by name; one whose name finds none gets no texts row.
        for (const auto& info : infos)
            if (auto* parameter = plugin->findParameter (info.name))
                print ("texts\t" + info.name + "\t" + sampleTexts (*parameter, info.stepCount));

        // Success even when the factory read failed above.
        return 0;
    }

    // Loads with the default setup and prints only the layout rows.
    int runLayouts (const Arguments& args)
    {
        auto plugin = loadOrReport (fromChecked (args.operands[1]), {});
        if (plugin == nullptr)
            return 2;

        printLayouts (*plugin);
        return 0;
    }

    // Order: refuse the output, read the input, load, restore, apply settings, flush, dump, then
    // write.
    int runState (const Arguments& args)
    {
        std::string error;
        // Checked before the module loads, so a refused output stops the command before any work.
        if (gave (args, "--out"))
            if (error = CommandLineFiles::outputRefusal (args.outFile, { args.inFile }); ! error.empty())
                return (std::cerr << "error: " << error << '\n', 2);

        juce::MemoryBlock chunk;
        // The input chunk is read before the module loads, so an unreadable file costs no load.
        if (gave (args, "--in") && ! CommandLineFiles::readFile (args.inFile, chunk, error))
            return (std::cerr << "error: " << error << '\n', 2);

        auto plugin = loadOrReport (fromChecked (args.operands[1]), {});
        if (plugin == nullptr)
            return 2;

        // Restored before the settings, so --set and --norm override values in the chunk.
        if (gave (args, "--in"))
        {
            plugin->setState (chunk);
            printKey ("restoredBytes", juce::String (static_cast<int> (chunk.getSize())));
        }

        // Settings failures return 1 rather than 2: they are the user's text, not a module or file
        // failure.
        if (! applySettings (*plugin, args.plainSettings, false) || ! applySettings (*plugin, args.normalisedSettings, true))
            return 1;

        // An empty block hands the parameter changes to the processor, as a host's next block would.
        juce::AudioBuffer<float> empty (2, 0);
        plugin->process (empty);

        const auto state = plugin->getState();
        printKey ("stateBytes", juce::String (static_cast<int> (state.getSize())));

        // Sixteen bytes per row: an eight-digit hex offset, each byte as two hex digits, then the
        // printable ASCII with '.' for the rest.
        const auto* bytes = static_cast<const uint8_t*> (state.getData());
        for (size_t offset = 0; offset < state.getSize(); offset += 16)
        {
            juce::String line = juce::String::toHexString (static_cast<juce::int64> (offset)).paddedLeft ('0', 8) + " ";
            juce::String ascii;

            // jmin limits the last row; with 20 bytes the second row holds 4.
            for (size_t i = offset; i < juce::jmin (offset + 16, state.getSize()); ++i)
            {
                line << " " << juce::String::toHexString (bytes[i]).paddedLeft ('0', 2);
                ascii << (bytes[i] >= 32 && bytes[i] < 127 ? static_cast<char> (bytes[i]) : '.');
            }

            // A full row is 8 + 1 + 16 × 3 = 57 characters; padding to 58 puts the '|' column in
            // the same place on a short last row.
            print (line.paddedRight (' ', 58) + "|" + ascii + "|");
        }

        if (! gave (args, "--out"))
            return 0;

        // replace returns an empty text on success.
        error = CommandLineFiles::replace (args.outFile, state.getData(), state.getSize());
        return error.empty() ? 0 : (std::cerr << "error: " << error << '\n', 2);
    }

    // Width and height as "WxH", the form --resize takes.
    juce::String sizeText (juce::Rectangle<int> size)
    {
        return juce::String (size.getWidth()) + "x" + juce::String (size.getHeight());
    }

    // A missing display is a usage error (1); a module without an editor is a module failure (2).
    int runEditor (const Arguments& args)
    {
        // Without an X server to connect to, JUCE's window code dereferences a display it never
        // got: say so before the module is even loaded.
        const auto* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == '\0')
            return (std::cerr << "error: the editor needs a display (DISPLAY is not set)\n", 1);

        // Opened only to prove the display can be reached, then closed at once.
        auto* connection = XOpenDisplay (nullptr);
        if (connection == nullptr)
            return (std::cerr << "error: cannot open display " << CommandLineFiles::printable (display) << '\n', 1);

        XCloseDisplay (connection);

        auto plugin = loadOrReport (fromChecked (args.operands[1]), {});
        if (plugin == nullptr)
            return 2;

        // null when the plug-in gives no editor.
        auto editor = HostedEditor::open (plugin->getInstance());
        if (editor == nullptr)
            return (std::cerr << "error: the plug-in opens no editor\n", 2);

        // The size the view first opens at.
        printKey ("editor", sizeText (editor->getSize()));

        // Requests run in the order given; each row shows the request and the size the view
        // accepted.
        for (const auto& [width, height] : args.resizes)
            print ("resize\t" + juce::String (width) + "x" + juce::String (height) + "\t" + sizeText (editor->requestSize (width, height)));

        // At most 3600 s, so the milliseconds (at most 3,600,000) fit an int; 0.5 gives 500 ms.
        if (args.showSeconds > 0.0)
            HostedEditor::runMessageLoopFor (static_cast<int> (args.showSeconds * 1000.0));

        // The editor is closed here, before the plug-in it belongs to goes out of scope.
        editor.reset();
        return 0;
    }

    // operands[1] and [2] are raw bytes: main skips its UTF-8 check for render.
    int runRender (const Arguments& args)
    {
        const auto& inputPath = args.operands[1];
        const auto& outputPath = args.operands[2];
        WavData input;
        std::string error, warning;

        // The output is weighed against the input path before anything is read.
        if (error = CommandLineFiles::outputRefusal (outputPath, { inputPath }); ! error.empty())
            return (std::cerr << "error: " << error << '\n', 2);

        // A warning does not stop the render; it is only printed.
        if (! readWav (inputPath, input, error, warning))
            return (std::cerr << "error: " << error << '\n', 2);

        if (! warning.empty())
            std::cerr << "warning: " << warning << '\n';

        // The file's rate is told to the plug-in as --rate's would be, so it is held to the same bounds.
        if (args.rate == 0.0 && ! (input.sampleRate >= minimumRate && input.sampleRate <= maximumRate))
            return (std::cerr << "error: " << CommandLineFiles::printable (inputPath) << " is at " << static_cast<juce::int64> (input.sampleRate)
                              << " Hz: the sample rate takes a number from " << minimumRate << " to " << maximumRate
                              << " (--rate sets another)\n", 2);

        // Always one or two channels, whatever the file holds.
        const int channels = args.mono ? 1 : 2;
        const int length = input.audio.getNumSamples();
        juce::AudioBuffer<float> audio (channels, length);
        audio.clear();

        // Mono runs take the average of the file's channels; stereo runs copy a mono file to both.
        const int fileChannels = input.audio.getNumChannels();
        // Mono: one pass adds every file channel at gain 1/n, so L 0.4 and R 0.2 give 0.3. Stereo:
        // channel 1 copies file channel min(1, n - 1), so a mono file fills both and extra
        // channels are dropped. A file without channels leaves the cleared silence.
        for (int channel = 0; channel < channels; ++channel)
        {
            if (args.mono)
            {
                for (int source = 0; source < fileChannels; ++source)
                    audio.addFrom (0, 0, input.audio, source, 0, length, 1.0f / static_cast<float> (fileChannels));
            }
            else if (fileChannels > 0)
            {
                audio.copyFrom (channel, 0, input.audio, juce::jmin (channel, fileChannels - 1), 0, length);
            }
        }

        HostedPlugin::Setup setup;
        // Whichever rate is used is also written into the output file.
        setup.sampleRate = args.rate > 0.0 ? args.rate : input.sampleRate;
        setup.maxBlockSize = args.block;
        // Input and output always share one layout.
        setup.input = setup.output = args.mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

        auto plugin = loadOrReport (args.plugin, setup);
        if (plugin == nullptr)
            return 2;

        // Set before the settings and before any block.
        plugin->setTransport ({ args.tempo, args.playing });

        // Settings come after load and transport, so they apply to the first block.
        if (! applySettings (*plugin, args.plainSettings, false) || ! applySettings (*plugin, args.normalisedSettings, true))
            return 1;

        // A --set Bypass=... stands unless --bypass is given.
        if (args.bypass)
            plugin->setBypass (true);

        // Measured before processing, since process() replaces the buffer's samples.
        const float inputPeak = audio.getMagnitude (0, length);
        plugin->process (audio);

        // Any NaN or infinity in any channel makes finite false.
        bool finite = true;
        for (int channel = 0; channel < channels; ++channel)
            for (int i = 0; i < length; ++i)
                finite = finite && std::isfinite (audio.getSample (channel, i));

        // The file is written even when the output is not finite; the exit status then reports it.
        if (! writeWav (outputPath, audio, setup.sampleRate, error))
            return (std::cerr << "error: " << error << '\n', 2);

        printKey ("plugin", plugin->getDescription().fileOrIdentifier);
        printKey ("layout", setup.input.getDescription() + " -> " + setup.output.getDescription());
        printKey ("sampleRate", juce::String (setup.sampleRate));
        printKey ("blockSize", juce::String (setup.maxBlockSize));
        printKey ("tempo", juce::String (args.tempo));
        printKey ("playing", yesNo (args.playing));
        printKey ("bypassed", yesNo (plugin->isBypassed()));
        printKey ("samples", juce::String (length));
        printKey ("inputPeak", juce::String (inputPeak, 6));
        // Reported as 0 when non-finite, so no NaN peak is printed.
        printKey ("outputPeak", juce::String (finite ? audio.getMagnitude (0, length) : 0.0f, 6));
        printKey ("finite", yesNo (finite));
        // A non-finite render counts as a module failure.
        return finite ? 0 : 2;
    }
}

// Parses, checks the command's options and operand count, checks the working folder and program
// path, then dispatches.
int main (int argc, char* argv[])
{
    // A file-size limit makes a write fail as a full disk does, to be told and undone; the
    // signal it would send otherwise kills the process and leaves the temporary file behind.
    std::signal (SIGXFSZ, SIG_IGN);

    // JUCE stays initialised for the whole run; the editor's windows and message loop depend on
    // it.
    juce::ScopedJuceInitialiser_GUI juce;

    // The program name is left out, so raw[0] is the first user argument.
    const std::vector<std::string> raw (argv + 1, argv + argc);

    // Top-level help is recognised only as the first argument; no arguments at all print the usage
    // and count as a usage error.
    if (raw.empty() || raw[0] == "--help" || raw[0] == "-h" || raw[0] == "help")
    {
        std::cout << usage;
        return raw.empty() ? 1 : 0;
    }

    Arguments args;
    juce::String error;
    // Parse errors print the full usage, since the command may not be known yet.
    if (! parseArguments (raw, args, error))
    {
        std::cerr << "error: " << error << "\n\n" << usage;
        return 1;
    }

    if (args.operands.empty())
        return (std::cerr << "error: no command given\n\n" << usage, 1);

    // The command may be non-UTF-8 bytes, hence shown() in the message.
    const auto* command = findCommand (args.operands[0]);
    if (command == nullptr)
    {
        std::cerr << "error: unknown command " << shown (args.operands[0]) << "\n\n" << usage;
        return 1;
    }

    // Checked before the option and operand checks, so "render --help" needs no files.
    if (args.help)
        return (std::cout << usageOf (command), 0);

    const auto usageError = [&] (const juce::String& text)
    {
        std::cerr << "error: " << text << "\n\n" << usageOf (command);
        return 1;
    };

    // Each given option must appear in the command's list; the first that does not is reported.
    for (const auto& option : args.optionsGiven)
        if (std::find (command->options.begin(), command->options.end(), option) == command->options.end())
            return usageError (juce::String (command->name) + " does not take " + option);

    const auto& operands = command->operands;
    // given leaves out the command itself.
    const auto given = static_cast<int> (args.operands.size()) - 1;
    // "render a.wav" gives given 1 against 2 and the message "render takes 2 arguments (IN.wav
    // OUT.wav), not 1".
    if (given != static_cast<int> (operands.size()))
        return usageError (juce::String (command->name) + " takes " + juce::String (static_cast<int> (operands.size()))
                           + (operands.size() == 1 ? " argument (" : " arguments (") + juce::StringArray (operands.data(), static_cast<int> (operands.size())).joinIntoString (" ")
                           + "), not " + juce::String (given));

    // Render's two files are read and written as the bytes given; every other operand becomes text.
    if (std::string (command->name) != "render")
        for (size_t i = 1; i < args.operands.size(); ++i)
            if (! CommandLineFiles::isUtf8 (args.operands[i]))
                return usageError (juce::String (operands[i - 1]) + " (argument " + juce::String (args.operandPositions[i])
                                   + ") is not UTF-8: " + shown (args.operands[i]));

    // Every command loads a module, and JUCE's hosting reads the working folder's path and this
    // program's.
    juce::File folder;
    // The working folder must be readable as a path before any module loads.
    std::string folderError, program;
    if (! CommandLineFiles::workingFolder (folder, folderError))
        return (std::cerr << "error: " << folderError << '\n', 2);

    // program is filled only when dladdr names this executable.
    if (! programPathIsUtf8 (program))
        return (std::cerr << "error: kovrin-host's own path " << CommandLineFiles::printable (program)
                          << " is not UTF-8, which JUCE cannot read: keep it in a folder whose path is UTF-8\n", 2);

    // findCommand matched one of the five names, so the fall-through runs editor.
    const std::string name = command->name;
    if (name == "info")     return runInfo (args);
    if (name == "layouts")  return runLayouts (args);
    if (name == "state")    return runState (args);
    if (name == "render")   return runRender (args);
    return runEditor (args);
}
