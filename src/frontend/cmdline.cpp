/*
 * Turns command line options into settings and moves the remaining arguments behind them. Each
 * option names a settings key, and its value goes to the settings code as a word, so no value is
 * interpreted here. The same parser serves two passes: cmdline_check_options runs it on a copy
 * with only_checking set, where help and mistakes end the program but nothing is applied, and
 * cmdline_parse_options on its own applies the values and reorders argv.
 */
#include "frontend/cmdline.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/machine.h"
#include "frontend/settings.h"

namespace {

// An empty setting is what marks an option as taking no value; the parser then shows the usage and
// ends.
struct CommandOption {
    std::string_view name;
    char letter;
    std::string_view setting;  // the key of "Tovak.cfg" that the option sets; empty for help
};

// "--overscan" sets the default overscan, as its help line says: the per-game one is read again with
// each cartridge.
constexpr CommandOption options[] = {
    {"mode", 'm', "preferred mode"},
    {"fps", 'f', "frames per second"},
    {"frameskip", 'k', "frame skip"},
    {"size", 's', "size window"},
    {"overscan", 'o', "overscan default"},
    {"filter", 'i', "filter"},
    {"ntsc-format", 'n', "ntsc filter format"},
    {"palette", 'p', "palette"},
    {"rendering", 'r', "rendering"},
    {"vsync", 'v', "vsync"},
    {"fullscreen", 'u', "fullscreen"},
    {"stretch-fullscreen", 't', "stretch in fullscreen"},
    {"audio", 'a', "audio"},
    {"samplerate", 'l', "sample rate"},
    {"channels", 'c', "channels"},
    {"help", 'h', ""},
};
// Taken by position, so help must stay the last entry of the table.
constexpr const CommandOption& help_option = options[std::size(options) - 1];

constexpr const char* USAGE =
    "Usage %s %s [options] file...\n"
    "\n"
    "Options:\n"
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
    "-c, --channels            channels audio        : mono, stereo\n";

constexpr const char* PROGRAM = "tovak";

// Whether the options are only looked over, before the settings are read: help and a mistake then end
// the program with nothing read, built or written.
bool only_checking;

[[noreturn]] void show_usage_and_exit(int status) {
    std::printf(USAGE, PROGRAM, TOVAK_VERSION);
    std::fflush(stdout);
    // In the checking pass the program just exits; afterwards the machine has to be shut down as
    // well.
    if (only_checking) std::exit(status);
    machine_shutdown(status);
}

// `problem` holds the option's place as "%.*s".
[[noreturn]] void refuse(const char* problem, std::string_view option) {
    std::fprintf(stderr, "%s: ", PROGRAM);
    std::fprintf(stderr, problem, static_cast<int>(option.size()), option.data());
    std::fputc('\n', stderr);
    show_usage_and_exit(1);
}

// A long option may be shortened as long as it stays unambiguous.
const CommandOption* find_long(std::string_view name) {
    // An exact name wins over any abbreviation. "fu" finds fullscreen, but "f" also fits fps,
    // frameskip and filter and gives null, so the caller reports an ambiguous option as unknown.
    const CommandOption* found = nullptr;
    for (const CommandOption& option : options) {
        if (option.name == name) return &option;
        // Every name starts with the empty string, so "--=x" has to be kept from matching.
        if (!name.empty() && option.name.starts_with(name)) {
            if (found) return nullptr;
            found = &option;
        }
    }
    return found;
}

const CommandOption* find_short(char letter) {
    if (letter == '?') return &help_option;
    for (const CommandOption& option : options) {
        if (option.letter == letter) return &option;
    }
    return nullptr;
}

// A value that names nothing is ignored, and the setting keeps what the files gave it.
void apply(const CommandOption& option, std::string_view value) {
    if (only_checking) return;
    if (const SettingsEntry* entry = settings_find_entry(option.setting)) settings_apply_word(*entry, value);
}

}  // namespace

// Free arguments may stand anywhere; they end up after the options, in their own order. "--" ends the
// options.
int cmdline_parse_options(int argc, char** argv) {
    std::vector<char*> taken, free_arguments;
    int index = 1;
    // The value joins the taken arguments right after its option, so the pair stays together in
    // argv. Whatever comes next is used, even if it starts with a dash.
    const auto next_value = [&](std::string_view option) -> std::string_view {
        if (index == argc) refuse("option '%.*s' needs a value", option);
        taken.push_back(argv[index]);
        return argv[index++];
    };
    while (index < argc) {
        char* argument = argv[index++];
        const std::string_view text = argument;
        if (text == "--") {
            taken.push_back(argument);
            while (index < argc) free_arguments.push_back(argv[index++]);
        } else if (text.starts_with("--")) {
            taken.push_back(argument);
            const size_t equals = text.find('=');
            // Without an equals sign, equals is npos, and npos - 2 is still far beyond the end, so
            // the whole rest is the name.
            const CommandOption* option = find_long(text.substr(2, equals - 2));
            if (!option) refuse("unknown option '%.*s'", text.substr(0, equals));
            if (option->setting.empty()) {
                if (equals != std::string_view::npos) refuse("option '%.*s' takes no value", text);
                show_usage_and_exit(0);
            }
            // "--fps=" passes an empty value; it does not reach for the next argument.
            apply(*option, equals == std::string_view::npos ? next_value(text) : text.substr(equals + 1));
        } else if (text.size() > 1 && text[0] == '-') {
            taken.push_back(argument);
            for (size_t letter = 1; letter < text.size(); ++letter) {
                const CommandOption* option = find_short(text[letter]);
                const char flag[] = {'-', text[letter]};
                if (!option) refuse("unknown option '%.*s'", std::string_view(flag, 2));
                if (option->setting.empty()) show_usage_and_exit(0);
                // Since every option except help needs a value, letters cannot be combined: what
                // follows the letter is the value. "-s2x" and "-s 2x" mean the same.
                const std::string_view rest = text.substr(letter + 1);
                apply(*option, rest.empty() ? next_value(text) : rest);
                break;
            }
        } else {
            // A lone "-" counts as a free argument too.
            free_arguments.push_back(argument);
        }
    }
    // argv[0] stays in place, and each other argument is in exactly one of the two lists, so they
    // fill argv again exactly. "game -s 2x" becomes "-s 2x game" and the result is 3; with no free
    // arguments it is argc.
    int place = 1;
    for (char* argument : taken) argv[place++] = argument;
    const int first_free = place;
    for (char* argument : free_arguments) argv[place++] = argument;
    return first_free;
}

void cmdline_check_options(int argc, char** argv) {
    // The parser reorders what it is given, so it works on a copy, and the real argv keeps its
    // order for the later pass.
    std::vector<char*> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    only_checking = true;
    (void)cmdline_parse_options(argc, arguments.data());
    // Cleared again so that the next parse applies its values.
    only_checking = false;
}
