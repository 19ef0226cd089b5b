// tovak-headless: runs a cartridge through the real start-up, frame and quit paths, with no window and at
// full speed, and writes out what became of it. Two runs of the same command give the same result.

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cartridge/banking.h"
#include "cartridge/cartridge.h"
#include "core/cpu.h"
#include "core/general_settings.h"
#include "core/host.h"
#include "core/machine.h"
#include "core/ports.h"
#include "core/ppu.h"
#include "frontend/settings_words.h"
#include "output/audio.h"
#include "output/video.h"
#include "platform/headless/headless.h"
#include "state/slots.h"
#include "util/files.h"

namespace {

constexpr const char* USAGE =
    "Usage: tovak-headless CART --frames N [options]\n"
    "  --mode ntsc|pal          television system\n"
    "  --press FRAME:BUTTON     hold a, b, select, start, up, down, left or right for 5 frames\n"
    "  --reset FRAME            press the reset button\n"
    "  --save-state FRAME:FILE\n"
    "  --load-state FRAME:FILE\n"
    "  --filter WORD            none, scale2x..scale4x, hq2x..hq4x, ntsc or bilinear\n"
    "  --size WORD              1x..4x; without it, the filter's own or smallest size\n"
    "  --palette WORD           pal, ntsc, sony, mono or green\n"
    "  --overscan on|off        hide the picture's borders\n"
    "  --wav FILE               the sound: 16-bit mono at 44100 Hz\n"
    "  --dump FILE              at the end: work RAM, the RAM at $6000 and the four nametables\n"
    "  --screenshot FILE.ppm    at the end: the picture, as the filter draws it\n"
    "FRAME is the number of frames run before it happens.\n";

// A press given for frame 100 is held for frames 100 to 104.
constexpr unsigned PRESS_FRAMES = 5;
constexpr uint16_t WAV_RATE = 44100;

// The value found for a word becomes Press::button, which hold_buttons uses as an index into
// port1.keyboard_codes.
constexpr SettingsWord button_words[] = {{"", "a"},  {"", "b"},    {"", "select"}, {"", "start"},
                                         {"", "up"}, {"", "down"}, {"", "left"},   {"", "right"}};

struct Press {
    unsigned frame;
    uint8_t button;
};

// Returns 1 on failure.
struct Action {
    // Compared with the count of frames already run, so 0 acts before the first frame.
    unsigned frame;
    // A nonzero result ends the run as a failure.
    std::function<int()> run;
};

struct Options {
    std::string cartridge;
    // Empty until --frames is given, which keeps a missing option apart from a count of 0.
    std::optional<unsigned> frames;
    std::vector<Press> presses;
    // Kept in command-line order, which is also the order in which actions for the same frame run.
    std::vector<Action> actions;
    std::string dump;
    std::string screenshot;
    std::string wav;
    uint8_t scale = 0;  // 0 leaves it to the filter
};

// Lives outside Options because the sink that fills it captures nothing. It stays empty without
// --wav.
std::vector<int16_t> recorded_sound;

// --- The command line. Each of these returns whether it understood ---------------------------------------

bool parse_number(std::string_view text, unsigned& number) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    // The whole text has to be used up: "12x" yields 12 but stops at the x, so it is refused.
    // Empty text, a sign or a number too big for unsigned comes back as an error.
    return result.ec == std::errc{} && result.ptr == end;
}

template <typename Setting>
bool parse_word(SettingsWords words, std::string_view text, Setting& setting) {
    const auto value = settings_find_word(words, text);
    // An unknown word leaves the setting as it was.
    if (value) setting = static_cast<Setting>(*value);
    return value.has_value();
}

// The options of the form FRAME:WHAT.
bool parse_event(std::string_view name, std::string_view value, Options& options) {
    // The first colon splits the value, so a file name may hold more of them: "60:a:b" is frame 60
    // and file "a:b".
    const size_t colon = value.find(':');
    unsigned frame = 0;
    if (colon == std::string_view::npos || !parse_number(value.substr(0, colon), frame)) return false;
    const std::string what(value.substr(colon + 1));
    // The entry is added before its button is known, and parse_word fills the button in through
    // the reference. With an unknown word the entry stays behind, but the false result makes main
    // give up.
    if (name == "--press")
        return parse_word(button_words, what, options.presses.emplace_back(Press{frame}).button);
    if (name != "--save-state" && name != "--load-state") return false;
    // Only the choice is made here; run makes the call when its frame comes.
    const auto transfer = name == "--save-state" ? state_save_file : state_load_file;
    options.actions.push_back({frame, [transfer, what] { return transfer(what); }});
    return true;
}

// Mode, filter, palette and overscan go straight into the global settings, which main fills before
// machine_init. The size waits in options, since its default depends on the final filter. A
// repeated setting replaces the earlier one, while presses, resets and state transfers add up.
bool parse_option(std::string_view name, std::string_view value, Options& options) {
    if (name == "--frames") return parse_number(value, options.frames.emplace());
    if (name == "--mode") return parse_word(settings_mode_words, value, general_settings.mode);
    if (name == "--filter") return parse_word(settings_filter_words, value, video_settings.filter);
    if (name == "--size") return parse_word(settings_size_words, value, options.scale);
    if (name == "--palette") return parse_word(settings_palette_words, value, video_settings.palette);
    if (name == "--overscan")
        return parse_word(settings_off_on_words, value, video_settings.overscan_default);
    // An empty name is refused here because write_output takes one to mean that no file was asked
    // for.
    if (name == "--wav") return !(options.wav = value).empty();
    if (name == "--dump") return !(options.dump = value).empty();
    if (name == "--screenshot") return !(options.screenshot = value).empty();
    if (name == "--reset") {
        options.actions.push_back({0, [] { return machine_reset(RESET_SOFT); }});
        return parse_number(value, options.actions.back().frame);
    }
    return parse_event(name, value, options);
}

bool parse_command_line(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The first bare argument is the cartridge. A second one falls through to the other branch
        // and fails there, as no option has that name.
        if (!argument.starts_with("--") && options.cartridge.empty()) {
            options.cartridge = argument;
        } else if (++i == argc || !parse_option(argument, argv[i], options)) {
            return false;
        }
    }
    // This asks whether a count was given, not whether it is above zero, so --frames 0 passes.
    return !options.cartridge.empty() && options.frames;
}

// --- The run ---------------------------------------------------------------------------------------------

void hold_buttons(const std::vector<Press>& presses, unsigned frame) {
    const auto send = [](ButtonState state, const Press& press) {
        port1_key_event(state, port1.keyboard_codes[press.button], INPUT_KEYBOARD, port1);
    };
    // All releases go out before any press. In a single pass, an expired press could let go of a
    // button that another entry still holds: with "a" at frames 13 and 10, in that order, frame 15
    // would press it and then release it.
    for (const Press& press : presses) send(BUTTON_RELEASED, press);
    for (const Press& press : presses) {
        // The first test keeps the unsigned subtraction from wrapping. Subtracting, rather than
        // adding PRESS_FRAMES to press.frame, also holds for frame numbers near the top of the
        // range.
        if (frame >= press.frame && frame - press.frame < PRESS_FRAMES) send(BUTTON_PRESSED, press);
    }
}

[[nodiscard]] int run(const Options& options) {
    for (unsigned frame = 0;; ++frame) {
        // Actions come before the test for the end, so with --frames 60 an action at 60 still
        // runs, after frames 0 to 59. One at 61 is not reached.
        for (const Action& action : options.actions) {
            if (action.frame == frame && action.run()) return 1;
        }
        // A quit request counts as success, so main goes on to write the output files.
        if (frame == options.frames || machine_quit_request) return 0;
        hold_buttons(options.presses, frame);
        machine_run_frame();
    }
}

// --- What it leaves behind -------------------------------------------------------------------------------

void write_dump(FILE* file) {
    std::fwrite(cpu_ram.data(), 1, cpu_ram.size(), file);
    // One of the two sources fills these 8 KB either way, so the nametables start at the same
    // offset with or without cartridge RAM.
    std::fwrite(prg_ram.empty() ? cpu_prg_ram.data() : prg_ram_page, 1, 8 * KB, file);
    for (const uint8_t* page : nametable_page) std::fwrite(page, 1, KB, file);
}

void write_screenshot(FILE* file) {
    video_draw_frame();  // a state may have been loaded since the last frame
    const VideoPicture picture = video_read_picture();
    std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
    std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), file);
}

void write_wav(FILE* file) {
    // Lowest byte first, as WAV wants it: 44100, or 0xAC44, goes out as 44 AC.
    const auto put = [file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) std::fputc(static_cast<uint8_t>(value >> (8 * i)), file);
    };
    const auto data_size = static_cast<uint32_t>(recorded_sound.size() * 2);
    std::fputs("RIFF", file);
    // The 36 bytes are "WAVE" (4), the format chunk with its header (8 + 16) and the data chunk's
    // header (8). One second of sound has 88200 bytes of data, so 88236 is written here.
    put(36 + data_size, 4);
    std::fputs("WAVEfmt ", file);
    put(16, 4);            // the size of the six fields that follow
    put(1, 2);             // PCM
    put(1, 2);             // channels
    put(WAV_RATE, 4);      // samples a second
    put(WAV_RATE * 2, 4);  // bytes a second
    put(2, 2);             // bytes a sample
    put(16, 2);            // bits a sample
    std::fputs("data", file);
    put(data_size, 4);
    for (const int16_t sample : recorded_sound) put(static_cast<uint16_t>(sample), 2);
}

[[nodiscard]] int write_output(const std::string& path, void (*write)(FILE*)) {
    if (path.empty()) return 0;
    const File file = file_open(path, "wb");
    if (file) write(file.get());
    // Flushing first brings out errors that buffered writes would hide, such as a full disk, while
    // there is still a chance to report them.
    if (file && std::fflush(file.get()) == 0 && !std::ferror(file.get())) return 0;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    headless_load_settings();
    // Set between loading the settings and parsing, so that --overscan can still override it.
    video_settings.overscan_default = 0;

    Options options;
    if (!parse_command_line(argc, argv, options)) {
        std::fputs(USAGE, stderr);
        machine_shutdown(1);
    }
    // Has to wait for the whole command line, as --filter may come after --size or not at all.
    video_settings.scale = options.scale != 0 ? options.scale : video_filter_own_scale(video_settings.filter);
    if (!options.wav.empty())
        audio_set_sink([](int16_t sample) { recorded_sound.push_back(sample); }, WAV_RATE);

    // The chain stops at the first failure: a failed run writes no files, and a failed dump skips
    // the screenshot and the sound. The result, 0 or 1, is worked out before machine_shutdown is
    // entered, so the machine is still up while the files are written.
    machine_shutdown(machine_init(options.cartridge) || run(options) || write_output(options.dump, write_dump)
                     || write_output(options.screenshot, write_screenshot)
                     || write_output(options.wav, write_wav));
}
