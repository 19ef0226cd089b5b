/*
 * Loads and saves the settings as text files of "key = value" lines: the main settings, the
 * controller devices and bindings, and a small file for each game. Tables of entries tie a key to
 * its words and to a getter and setter over the live settings, so reading and writing walk the
 * same tables; the button bindings go through input_groups instead. settings_load_all sets the
 * defaults and then lets the files override them line by line, so a key that is absent leaves its
 * setting as it was. It depends on reading the input file before the main one.
 */
#include "frontend/settings.h"

#include <array>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

#include "cartridge/cartridge.h"
#include "core/general_settings.h"
#include "core/machine.h"
#include "core/ports.h"
#include "core/timing.h"
#include "frontend/gui.h"
#include "frontend/key_names.h"
#include "output/opengl.h"
#include "output/video.h"
#include "state/slots.h"
#include "util/files.h"
#include "util/os.h"

namespace {

constexpr const char* MAIN_FILE = "Tovak.cfg";
constexpr const char* INPUT_FILE = "input.cfg";
constexpr const char* GAME_FOLDER = "pgs";
constexpr const char* GAME_EXTENSION = ".pgs";

// The files are the same on every platform: lines end with CR LF, as Windows writes text. Either ending
// is read, so a file edited elsewhere still counts.
constexpr const char* READ_MODE = "rb";
// Binary mode, since LINE_END already holds the CR: in text mode Windows would turn its LF into CR
// LF, and each line would end in CR CR LF.
constexpr const char* WRITE_MODE = "wb";
constexpr std::string_view LINE_END = "\r\n";

// Longer lines are read in pieces, each as a line of its own.
constexpr size_t LINE_ROOM = 512;

auto& general = general_settings;
auto& video = video_settings;

// clang-format off
const SettingsEntry main_entries[] = {
    {"# possible values: auto, pal, ntsc", "", "preferred mode", settings_mode_words,
     []() -> uint8_t { return general.mode; },
     [](uint8_t value) { general.mode = static_cast<ModeSetting>(value); }},
    {"# possible values: default, 58, 57. ..., 45, 44", "", "frames per second", settings_fps_words,
     []() -> uint8_t { return general.fps; }, [](uint8_t value) { general.fps = value; }},
    {"# possible values: default, 1, ... 9", "", "frame skip", settings_frame_skip_words,
     []() -> uint8_t { return general.frame_skip; }, [](uint8_t value) { general.frame_skip = value; }},
    // Fullscreen has a scale of its own, which is not kept.
    {"# possible values: 1x, 2x, 3x, 4x", "# Note : 1x works only with 'filter = none'", "size window",
     settings_size_words,
     []() -> uint8_t { return video.fullscreen ? video.windowed_scale : video.scale; },
     [](uint8_t value) { video.scale = video.windowed_scale = value; }},
    {"# possible values: on, off", "", "overscan default", settings_off_on_words,
     []() -> uint8_t { return video.overscan_default; },
     [](uint8_t value) { video.overscan_default = value; }},
    {"# possible values: none, bilinear, scale2x, scale3x, scale4x, hq2x, hq3x, hq4x, ntsc", "", "filter",
     settings_filter_words, []() -> uint8_t { return video.filter; },
     [](uint8_t value) { video.filter = static_cast<FilterKind>(value); }},
    {"# possible values: composite, svideo, rgb", "", "ntsc filter format", settings_ntsc_format_words,
     []() -> uint8_t { return video.ntsc_format; },
     [](uint8_t value) { video.ntsc_format = static_cast<NtscFormat>(value); }},
    {"# possible values: pal, ntsc, sony, mono, green", "", "palette", settings_palette_words,
     []() -> uint8_t { return video.palette; },
     [](uint8_t value) { video.palette = static_cast<PaletteKind>(value); }},
    {"# possible values: software, opengl", "", "rendering", settings_renderer_words,
     []() -> uint8_t { return video.renderer; },
     [](uint8_t value) { video.renderer = static_cast<Renderer>(value); }},
    {"# possible values: on, off", "", "vsync", settings_off_on_words,
     []() -> uint8_t { return video.vsync; }, [](uint8_t value) { video.vsync = value; }},
    {"# possible values: yes, no", "", "fullscreen", settings_no_yes_words,
     []() -> uint8_t { return video.fullscreen; }, [](uint8_t value) { video.fullscreen = value; }},
    {"# possible values: yes, no", "", "stretch in fullscreen", settings_no_yes_words,
     []() -> uint8_t { return !gl_output.keep_aspect; },
     [](uint8_t value) { gl_output.keep_aspect = !value; }},
    {"# possible values: on, off", "", "audio", settings_off_on_words,
     []() -> uint8_t { return general.audio_enabled; },
     [](uint8_t value) { general.audio_enabled = value; }},
    {"# possible values: 44100, 22050, 11025", "", "sample rate", settings_sample_rate_words,
     []() -> uint8_t { return general.sample_rate; },
     [](uint8_t value) { general.sample_rate = static_cast<SampleRateSetting>(value); }},
    {"# possible values: mono, stereo", "", "channels", settings_channels_words,
     []() -> uint8_t { return general.channels; },
     [](uint8_t value) { general.channels = static_cast<ChannelsSetting>(value); }},
    {"# possible values: yes, no", "", "save settings on exit", settings_no_yes_words,
     []() -> uint8_t { return general.save_on_exit; },
     [](uint8_t value) { general.save_on_exit = value; }},
};

// Kept apart from main_entries because they live in input.cfg. settings_find_entry does not search
// them, so it returns null for "controller 1".
const SettingsEntry device_entries[] = {
    {"# possible values: disable, standard, zapper", "", "controller 1", settings_device_words,
     []() -> uint8_t { return port1.device; },
     [](uint8_t value) { port1.device = static_cast<PortDevice>(value); }},
    {"# possible values: disable, standard, zapper", "", "controller 2", settings_device_words,
     []() -> uint8_t { return port2.device; },
     [](uint8_t value) { port2.device = static_cast<PortDevice>(value); }},
};

const SettingsEntry game_entries[] = {
    {"# possible values: 0, 1, 2, 3, 4, 5", "", "last save slot", settings_slot_words,
     []() -> uint8_t { return static_cast<uint8_t>(state_slots.current_slot); },
     [](uint8_t value) { state_slots.current_slot = value; }},
    {"# possible values: on, off, default", "", "overscan", settings_overscan_words,
     []() -> uint8_t { return video.overscan; },
     [](uint8_t value) { video.overscan = static_cast<OverscanSetting>(value); }},
};

// Ten keys for the pad buttons, then a joystick group's Id. Padding to ten characters lines up the "=".
using InputKeys = std::array<std::string_view, PAD_BUTTON_COUNT + 1>;
// A keyboard group names ten keys only. The eleventh element stays an empty string_view, and the
// Id is read and written for joystick groups alone.
constexpr InputKeys port1_keyboard_keys = {
    "P1K A     ", "P1K B     ", "P1K Select", "P1K Start ", "P1K Up    ",
    "P1K Down  ", "P1K Left  ", "P1K Right ", "P1K TurboA", "P1K TurboB"};
constexpr InputKeys port1_joystick_keys = {
    "P1J A     ", "P1J B     ", "P1J Select", "P1J Start ", "P1J Up    ",
    "P1J Down  ", "P1J Left  ", "P1J Right ", "P1J TurboA", "P1J TurboB", "P1J Id    "};
constexpr InputKeys port2_keyboard_keys = {
    "P2K A     ", "P2K B     ", "P2K Select", "P2K Start ", "P2K Up    ",
    "P2K Down  ", "P2K Left  ", "P2K Right ", "P2K TurboA", "P2K TurboB"};
constexpr InputKeys port2_joystick_keys = {
    "P2J A     ", "P2J B     ", "P2J Select", "P2J Start ", "P2J Up    ",
    "P2J Down  ", "P2J Left  ", "P2J Right ", "P2J TurboA", "P2J TurboB", "P2J Id    "};
constexpr size_t JOYSTICK_ID_KEY = PAD_BUTTON_COUNT;

// In the order of the key tables above: "S" is the pad's A, "A" its B, "Z" Select and "X" Start,
// then the four directions and the turbo buttons.
constexpr std::array<std::string_view, PAD_BUTTON_COUNT> default_keys = {
    "S", "A", "Z", "X", "Up", "Down", "Left", "Right", "W", "Q"};
constexpr std::array<std::string_view, PAD_BUTTON_COUNT> default_controls = {
    "JB1", "JB0", "JB8", "JB9", "JA1MIN", "JA1PLS", "JA0MIN", "JA0PLS", "JB2", "JB3"};
// clang-format on

struct InputGroup {
    const InputKeys& keys;
    // A reference, so a binding read from the file goes straight into the live port, even through
    // a const group.
    ControllerPort& port;
    int number;
    bool joystick;
};

const std::array<InputGroup, 4> input_groups = {{
    {port1_keyboard_keys, port1, 1, false},
    {port1_joystick_keys, port1, 1, true},
    {port2_keyboard_keys, port2, 2, false},
    {port2_joystick_keys, port2, 2, true},
}};

// Drops blanks inside the text too: "last save slot" becomes "lastsaveslot", so spacing does not
// matter in a comparison.
void strip_blanks(std::string& text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t'; });
}

// Compares a key as read, without blanks, with a key as written.
bool same_key(std::string_view read, std::string_view known) {
    // Only the known key is stripped here; the caller must have stripped `read`. "P1K A     "
    // matches "P1KA" but not "p1ka", as case counts.
    std::string stripped(known);
    strip_blanks(stripped);
    return read == stripped;
}

std::string in_base_folder(std::string_view name) { return base_folder + "/" + std::string(name); }

// Only a missing file is written afresh: one that is there but cannot be read still holds the user's
// settings.
bool is_missing(const std::string& path) { return os_file_kind(path) == FileKind::MISSING; }

// Hands each "key = value" line to `apply`, both without blanks. Comments, empty and broken lines are
// skipped; nothing a file holds makes reading fail.
void read_settings(FILE* file, const std::function<void(std::string_view, std::string_view)>& apply) {
    std::array<char, LINE_ROOM> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), file)) {
        std::string line = buffer.data();
        strip_blanks(line);
        std::erase(line, '\r');
        // Blanks went first, so an indented "#" still starts a comment. The test for an empty line
        // also keeps back() below from being called on an empty string.
        if (line.empty() || line[0] == '\n' || line[0] == '#') continue;
        if (line.back() == '\n') line.pop_back();
        // Leading "=" signs are passed over and the next one splits the line, so a later one stays
        // in the value: "=a=b=c" gives the key "a" and the value "b=c". In a line of nothing but
        // "=" no key starts, the second search fails too, and the line is dropped.
        const size_t key_start = line.find_first_not_of('=');
        const size_t equals = line.find('=', key_start);
        // A line with nothing after the "=" is skipped, so the setting keeps the value it had.
        if (equals == std::string::npos || equals + 1 == line.size()) continue;
        const std::string_view text = line;
        // Both views point into `line`, which lives for this turn of the loop only, so `apply`
        // must copy whatever it wants to keep.
        apply(text.substr(key_start, equals - key_start), text.substr(equals + 1));
    }
}

void read_entries(FILE* file, std::span<const SettingsEntry> entries) {
    read_settings(file, [entries](std::string_view key, std::string_view value) {
        // An unknown key matches no entry and is ignored. When a key appears twice in the file,
        // the later line that names a valid word wins.
        for (const SettingsEntry& entry : entries) {
            if (same_key(key, entry.key)) settings_apply_word(entry, value);
        }
    });
}

void put_line(FILE* file, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fwrite(LINE_END.data(), 1, LINE_END.size(), file);
}

void write_line(FILE* file, std::string_view key, std::string_view value) {
    put_line(file, std::string(key).append(" = ").append(value));
}

void write_entries(FILE* file, std::span<const SettingsEntry> entries) {
    for (const SettingsEntry& entry : entries) {
        put_line(file, entry.comment);
        if (!entry.note.empty()) put_line(file, entry.note);
        // A value outside its table, or one whose row is blank, such as 0 for "channels", is
        // written with an empty word. read_settings skips such a line, so the default stands at
        // the next start.
        write_line(file, entry.key, settings_word_of(entry.words, entry.get()));
        put_line(file, "");
    }
}

// Writes one player's block for one kind of device: a heading, the Id for a joystick, then the
// button bindings. Codes go out as names, which apply_input_binding turns back into codes.
void write_input_group(FILE* file, const InputGroup& group) {
    const ControllerPort& port = group.port;
    put_line(file, "# player " + std::to_string(group.number) + (group.joystick ? " joystick" : " keyboard"));
    if (group.joystick) {
        write_line(file, group.keys[JOYSTICK_ID_KEY],
                   input_code_to_name(port.joystick_id, input_joystick_ids));
    }
    for (size_t button = 0; button < PAD_BUTTON_COUNT; ++button) {
        if (group.joystick) {
            write_line(file, group.keys[button],
                       input_code_to_name(port.joystick_codes[button], input_joystick_controls));
        } else {
            write_line(file, group.keys[button], input_key_name_from_code(port.keyboard_codes[button]));
        }
    }
}

// Returns whether the key belongs to a button group.
bool apply_input_binding(std::string_view key, std::string_view value) {
    for (const InputGroup& group : input_groups) {
        if (group.joystick && same_key(key, group.keys[JOYSTICK_ID_KEY])) {
            group.port.joystick_id = static_cast<uint8_t>(input_name_to_code(value, input_joystick_ids));
            return true;
        }
        for (size_t button = 0; button < PAD_BUTTON_COUNT; ++button) {
            if (!same_key(key, group.keys[button])) continue;
            if (group.joystick) {
                group.port.joystick_codes[button] = input_name_to_code(value, input_joystick_controls);
            } else {
                group.port.keyboard_codes[button] = input_key_code_from_name(value);
            }
            return true;
        }
    }
    return false;
}

// Uses only the file name from the ROM's path, so a game keeps its settings when its folder moves,
// and two ROMs of the same name share one file.
std::string game_file_path() {
    const std::string_view name = path_file_name(cart_info.rom_path.data());
    return in_base_folder(GAME_FOLDER) + "/" + path_with_extension(name, GAME_EXTENSION);
}

}  // namespace

const SettingsEntry* settings_find_entry(std::string_view key) {
    std::string stripped(key);
    strip_blanks(stripped);
    for (const SettingsEntry& entry : main_entries) {
        if (same_key(stripped, entry.key)) return &entry;
    }
    return nullptr;
}

bool settings_apply_word(const SettingsEntry& entry, std::string_view text) {
    const auto value = settings_find_word(entry.words, text);
    // Tests whether a value was found, not the value itself: "auto" names 0, which must be set
    // like the others.
    if (value) entry.set(*value);
    return value.has_value();
}

// Covers every setting of main_entries but only part of the input settings: port 2 gets a device
// and a joystick Id, and its button codes stay as they are. The game's own overscan is left to
// settings_load_game_file.
void settings_set_defaults() {
    general.mode = MODE_AUTO;
    machine_timing = machine_timing_ntsc;
    general.fps = FPS_DEFAULT;
    general.frame_skip = 0;
    // Both are set, because windowed_scale is the one written to the file while fullscreen is on.
    video.scale = video.windowed_scale = 2;
    video.overscan_default = 0;
    video.filter = FILTER_NTSC;
    video.palette = PALETTE_NTSC;
    video.ntsc_format = NTSC_COMPOSITE;
    video.renderer = RENDERER_OPENGL;
    video.vsync = 1;
    video.fullscreen = 0;
    // The file states the opposite: 0 here is written as "stretch in fullscreen = yes".
    gl_output.keep_aspect = 0;
    general.save_on_exit = 0;
    general.audio_enabled = 1;
    general.sample_rate = SAMPLE_RATE_44100;
    general.channels = CHANNELS_STEREO;

    port1.device = PORT_STANDARD_PAD;
    for (size_t button = 0; button < PAD_BUTTON_COUNT; ++button) {
        port1.keyboard_codes[button] = input_key_code_from_name(default_keys[button]);
        port1.joystick_codes[button] = input_name_to_code(default_controls[button], input_joystick_controls);
    }
    port1.joystick_id = static_cast<uint8_t>(input_name_to_code("JOYSTICKID1", input_joystick_ids));
    port2.device = PORT_DISABLED;
    port2.joystick_id = static_cast<uint8_t>(input_name_to_code("JOYSTICKID2", input_joystick_ids));
}

void settings_load_all() {
    video.force_rebuild = 1;
    settings_set_defaults();
    // A nonzero result means the folder cannot be used. The defaults then stand, and no settings
    // file is read or written.
    if (machine_ensure_folder(base_folder)) return;
    // Must come before the main file. When Tovak.cfg is missing, settings_save_main_file also
    // rewrites input.cfg from memory, and bindings not yet loaded would be replaced by the
    // defaults.
    settings_load_input_file();
    const std::string path = in_base_folder(MAIN_FILE);
    const File file = file_open(path, READ_MODE);
    if (file) return read_entries(file.get(), main_entries);
    if (is_missing(path)) settings_save_main_file();
}

void settings_save_main_file() {
    const int failed = file_replace(in_base_folder(MAIN_FILE), WRITE_MODE, [](FILE* file) {
        write_entries(file, main_entries);
        return 0;
    });
    if (failed) {
        std::fprintf(stderr, "ERROR: File not found : %s", MAIN_FILE);
        return;
    }
    settings_save_input_file();
}

void settings_load_input_file() {
    const std::string path = in_base_folder(INPUT_FILE);
    const File file = file_open(path, READ_MODE);
    if (!file) {
        if (is_missing(path)) settings_save_input_file();
        return;
    }
    read_settings(file.get(), [](std::string_view key, std::string_view value) {
        // Device keys are tried first, and a match ends the work on this line. Any other key is
        // offered to the button groups, and one that they do not know either is ignored.
        for (const SettingsEntry& entry : device_entries) {
            if (same_key(key, entry.key)) {
                settings_apply_word(entry, value);
                return;
            }
        }
        apply_input_binding(key, value);
    });
}

void settings_save_input_file() {
    (void)file_replace(in_base_folder(INPUT_FILE), WRITE_MODE, [](FILE* file) {
        put_line(file, "# input configuration");
        put_line(file, "");
        write_entries(file, device_entries);
        for (const InputGroup& group : input_groups) write_input_group(file, group);
        return 0;
    });
}

void settings_load_game_file() {
    // Set before the early return, so one game's overscan does not carry over to the next. The
    // save slot is not reset: without a file for the game it stays at the last one used.
    video.overscan = OVERSCAN_DEFAULT;
    if (!cart_is_loaded()) return;
    const File file = file_open(game_file_path(), READ_MODE);
    // Unlike the other two files, a missing one is not written here; settings_save_game_file
    // creates it.
    if (file) read_entries(file.get(), game_entries);
}

void settings_save_game_file() {
    // The folder is seen to first, even with no cartridge in. The cartridge is needed next,
    // because the file's name comes from its ROM path.
    if (machine_ensure_folder(in_base_folder(GAME_FOLDER)) || !cart_is_loaded()) return;
    (void)file_replace(game_file_path(), WRITE_MODE, [](FILE* file) {
        write_entries(file, game_entries);
        return 0;
    });
}
