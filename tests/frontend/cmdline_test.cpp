/*
 * Runs the option parser inside the test process and reads the outcome back from the global
 * settings that the options write. CommandLine builds a writable argv, parse returns what the
 * parser leaves over, and tables pair arguments with the values they should give. Command lines
 * that end the program run under EXPECT_EXIT, in a child process: its exit status, error text and
 * files can be checked, while the settings it changed are lost with it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/cmdline.h"
#include "frontend/settings_fixture.h"

namespace {

using CmdlineTest = SettingsTest;
using Arguments = std::vector<std::string>;

// A command line the program could be given.
struct CommandLine {
    // The strings are all in place before their addresses are taken, as a later insertion could
    // move them and leave argv dangling.
    explicit CommandLine(const Arguments& arguments) : storage{"tovak"} {
        storage.insert(storage.end(), arguments.begin(), arguments.end());
        for (std::string& argument : storage) argv.push_back(argument.data());
        // The null that ends argv is not counted by argc, as for main.
        argv.push_back(nullptr);
    }
    [[nodiscard]] int argc() const { return static_cast<int>(storage.size()); }

    // Owns the characters that argv points to, so it must stay unchanged while argv is in use.
    Arguments storage;
    std::vector<char*> argv;
};

// Returns the free arguments in the order the parser leaves them.
Arguments parse(const Arguments& arguments) {
    CommandLine line(arguments);
    // The parser moves the free arguments behind the options within argv and returns the index of
    // the first. From "tovak game.nes -s 4x other.nes" it returns 3, and the two games stand at 3
    // and 4.
    const int first_free = cmdline_parse_options(line.argc(), line.argv.data());
    // The end stops short of the closing null, from which no string can be made.
    return {line.argv.begin() + first_free, line.argv.end() - 1};
}

// Without the usage on the output.
void quietly(const Arguments& arguments) {
    // The output stays redirected for the rest of the process, so this belongs inside EXPECT_EXIT,
    // where just the child loses it.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    (void)parse(arguments);
}

// One row of the table: the setting is a function because it has to be read after the parsing, not
// when the table is built.
struct OptionCase {
    Arguments arguments;
    std::function<int()> setting;
    int expected;
};

// A value the parser does not know is no error: "-p purple" after "green" leaves green, and "
// green" with its space leaves the default. Long names may be cut short and short ones may have
// their value attached.
TEST_F(CmdlineTest, OptionsSetWhatTheFileWould) {
    const auto palette = [] { return video_settings.palette; };
    const auto renderer = [] { return video_settings.renderer; };
    const auto filter = [] { return video_settings.filter; };
    // Rows that check several settings pack them into decimal digits. "--size 3x" sets both
    // scales, giving 3 * 10 + 3 = 33; "-f 44 -k 9" gives 15 * 10 + 9 = 159, as the rate is kept as
    // its place in the list from 58 down to 44.
    const OptionCase cases[] = {
        {{"--palette", "green"}, palette, PALETTE_GREEN},
        {{"--palette", "composite"}, palette, PALETTE_NTSC},
        {{"--palette", " green"}, palette, PALETTE_NTSC},
        {{"--palette=mono"}, palette, PALETTE_MONO},
        {{"--pal", "mono"}, palette, PALETTE_MONO},
        {{"-p", "sony"}, palette, PALETTE_SONY},
        {{"-psony"}, palette, PALETTE_SONY},
        {{"--palette", "green", "-p", "pal"}, palette, PALETTE_PAL},
        {{"--palette", "green", "-p", "purple"}, palette, PALETTE_GREEN},
        {{"--rendering", "sotfware"}, renderer, RENDERER_SOFTWARE},
        {{"--rendering", "software"}, renderer, RENDERER_SOFTWARE},  // as the help offers
        {{"--filter", "none"}, filter, FILTER_NONE},
        {{"--filter", "nofilter"}, filter, FILTER_NONE},
        {{"-i", "hq3x"}, filter, FILTER_HQ3X},
        {{"--size", "3x"}, [] { return video_settings.scale * 10 + video_settings.windowed_scale; }, 33},
        {{"--overscan", "on"}, [] { return video_settings.overscan_default; }, 1},
        {{"-o", "default"}, [] { return video_settings.overscan_default; }, 0},
        {{"--stretch-fullscreen", "no"}, [] { return gl_output.keep_aspect; }, 1},
        {{"-l", "11025"}, [] { return general_settings.sample_rate; }, SAMPLE_RATE_11025},
        {{"-c", "mono"}, [] { return general_settings.channels; }, CHANNELS_MONO},
        {{"-f", "44", "-k", "9"},
         [] { return general_settings.fps * 10 + general_settings.frame_skip; },
         159},
        {{"-m", "pal", "-u", "yes", "-a", "off"},
         [] {
             // PAL is mode 2, fullscreen is 1 and audio 0, so 200 + 10 + 0 = 210.
             return general_settings.mode * 100 + video_settings.fullscreen * 10
                    + general_settings.audio_enabled;
         },
         210},
        {{"--ntsc-format", "svideo", "-v", "off"},
         [] { return video_settings.ntsc_format * 10 + video_settings.vsync; },
         10},
    };
    for (const OptionCase& test : cases) {
        // Without fresh defaults a row could pass on what the row before it had set.
        settings_set_defaults();
        EXPECT_EQ(parse(test.arguments), Arguments{}) << test.arguments[0];
        EXPECT_EQ(test.setting(), test.expected) << test.arguments[0] << " " << test.arguments.back();
    }
}

// Options are found after free arguments too, until "--" ends them; a lone "-" is a free argument.
TEST_F(CmdlineTest, FreeArgumentsFollowTheOptions) {
    EXPECT_EQ(parse({"game.nes", "-s", "4x", "other.nes"}), (Arguments{"game.nes", "other.nes"}));
    EXPECT_EQ(video_settings.scale, 4);
    // Nothing is reset between these calls: the scale is still the 4 set above, which shows that
    // "-s 1x" behind "--" was not applied.
    EXPECT_EQ(parse({"--mode", "pal", "--", "-s", "1x"}), (Arguments{"-s", "1x"}));
    EXPECT_EQ(video_settings.scale, 4);
    EXPECT_EQ(parse({"-", "--size", "--help"}), Arguments{"-"});  // "--help" is the size's value
}

using CmdlineDeathTest = CmdlineTest;

TEST_F(CmdlineDeathTest, HelpExitsWithZeroAndBadOptionsWithOne) {
    // Leaving would otherwise save the settings, which is the subject of a later test.
    general_settings.save_on_exit = 0;
    const std::tuple<Arguments, int, const char*> cases[] = {
        {{"--help"}, 0, "^$"},
        {{"game.nes", "-h"}, 0, "^$"},
        {{"-?"}, 0, "^$"},
        {{"--bogus", "x"}, 1, "unknown option '--bogus'"},
        {{"--palette", "green", "-x"}, 1, "unknown option '-x'"},
        {{"--f", "44"}, 1, "unknown option '--f'"},  // fps, frameskip, filter or fullscreen
        {{"--size"}, 1, "option '--size' needs a value"},
        {{"-s"}, 1, "option '-s' needs a value"},
        {{"--help=now"}, 1, "option '--help=now' takes no value"},
    };
    // The message is a pattern for the error stream alone. Help has to leave that stream empty,
    // hence "^$", as its text goes to the output.
    for (const auto& [arguments, status, message] : cases) {
        EXPECT_EXIT(quietly(arguments), testing::ExitedWithCode(status), message) << arguments[0];
    }
}

TEST_F(CmdlineDeathTest, UsageGoesToTheOutput) {
    // The child writes the file and its exit flushes it, so the parent can read the whole text
    // afterwards.
    const std::string output = in_folder("usage.txt");
    EXPECT_EXIT(
        {
            if (!std::freopen(output.c_str(), "w", stdout)) std::abort();
            (void)parse({"--bogus"});
        },
        testing::ExitedWithCode(1), "");
    // The full text is compared, so a new option or a changed column has to be entered here as
    // well.
    EXPECT_EQ(text_of("usage.txt"),
              "Usage tovak " TOVAK_VERSION
              " [options] file...\n\nOptions:\n"
              "-h, --help                print this help\n"
              "-m, --mode                preferred mode        : pal, ntsc, auto\n"
              "-f, --fps                 frames per second     : default, 58, ..., 44\n"
              "-k, --frameskip           frames to skip        : default, 1, ..., 9\n"
              "-s, --size                window size           : 1x, 2x, 3x, 4x\n"
              "-o, --overscan            default overscan      : on, off\n"
              "-i, --filter              filter to apply       : nofilter, bilinear, scale2x,\n"
              "                                                  scale3x, scale4x, hq2x, hq3x,\n"
              "                                                  hq4x, ntsc\n"
              "-n, --ntsc-format         format of ntsc filter : composite, svideo, rgb\n"
              "-p, --palette             type of palette       : pal, ntsc, sony, mono, green\n"
              "-r, --rendering           type of rendering     : software, opengl\n"
              "-v, --vsync               use of vsync          : on, off\n"
              "-u, --fullscreen          no comment            : yes, no\n"
              "-t, --stretch-fullscreen  adjust aspect ratio   : yes, no\n"
              "-a, --audio                                     : on, off\n"
              "-l, --samplerate          sample rate           : 44100, 22050, 11025\n"
              "-c, --channels            channels audio        : mono, stereo\n");
}

// The way out saves the settings when so configured, with the options before "--help" applied.
TEST_F(CmdlineDeathTest, HelpSavesTheSettingsOnItsWayOut) {
    general_settings.save_on_exit = 1;
    EXPECT_EXIT(quietly({"--palette", "green", "--help", "--palette", "mono"}), testing::ExitedWithCode(0),
                "");
    // The line breaks on both sides make this match a whole line of the file. Green is expected
    // because parsing ends at "--help" and never reaches "mono".
    EXPECT_NE(text_of("Tovak.cfg").find(with_crlf("\npalette = green\n")), std::string::npos);
}

// Looked over before the settings are read, the options apply nothing and leave the command line as it
// was; help and mistakes end the program there, and write no settings on the way out.
TEST_F(CmdlineDeathTest, LookingOverTheOptionsAppliesNothing) {
    // With saving switched on, a missing settings file shows that the check itself held the saving
    // back.
    general_settings.save_on_exit = 1;
    CommandLine line({"game.nes", "--palette", "green", "-s", "3x", "other.nes"});
    // The copy holds pointers, so the comparison below notices arguments that were reordered, as
    // parsing for real does.
    const std::vector<char*> before = line.argv;
    cmdline_check_options(line.argc(), line.argv.data());
    EXPECT_EQ(line.argv, before);
    EXPECT_EQ(video_settings.palette, PALETTE_NTSC);
    EXPECT_EQ(video_settings.scale, 2);

    const std::pair<Arguments, int> cases[] = {
        {{"--palette", "green", "--help"}, 0},
        {{"-p", "mono", "-?"}, 0},
        {{"--palette", "green", "--bogus"}, 1},
        {{"--palette"}, 1},
    };
    for (const auto& [arguments, status] : cases) {
        EXPECT_EXIT(
            {
                if (!std::freopen("/dev/null", "w", stdout)) std::abort();
                CommandLine checked(arguments);
                cmdline_check_options(checked.argc(), checked.argv.data());
            },
            testing::ExitedWithCode(status), "")
            << arguments.back();
        // The parent looks after each child has ended, so a file written on the way out would be
        // there to find.
        EXPECT_FALSE(std::filesystem::exists(in_folder("Tovak.cfg"))) << arguments.back();
    }
}

}  // namespace
