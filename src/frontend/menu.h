#pragma once

// The main frame's menu and its keys, as data that every desktop builds from, and the state of its items
// as the front end last set it.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/platform.h"

// The number each menu item reports, by MenuCommand. The groups run in steps of one from their first item.
using MenuCommand = uint16_t;
constexpr MenuCommand CMD_OPEN = 201;
constexpr MenuCommand CMD_EXIT = 202;
constexpr MenuCommand CMD_MODE_PAL = 300;
constexpr MenuCommand CMD_MODE_NTSC = 301;
constexpr MenuCommand CMD_MODE_AUTO = 302;
constexpr MenuCommand CMD_FPS_DEFAULT = 320;         // .. 335, but for 329: 50 frames a second has no item
constexpr MenuCommand CMD_FRAME_SKIP_DEFAULT = 340;  // .. 349
constexpr MenuCommand CMD_SIZE_1X = 360;             // .. 363
constexpr MenuCommand CMD_OVERSCAN_DEFAULT = 370;
constexpr MenuCommand CMD_OVERSCAN_ON = 371;
constexpr MenuCommand CMD_OVERSCAN_OFF = 372;
constexpr MenuCommand CMD_OVERSCAN_DEFAULT_ON = 373;
constexpr MenuCommand CMD_OVERSCAN_DEFAULT_OFF = 374;
constexpr MenuCommand CMD_FILTER_NONE = 380;
constexpr MenuCommand CMD_FILTER_BILINEAR = 381;
constexpr MenuCommand CMD_FILTER_SCALE2X = 382;  // .. 384
constexpr MenuCommand CMD_FILTER_HQ2X = 385;     // .. 387
constexpr MenuCommand CMD_FILTER_NTSC_COMPOSITE = 388;
constexpr MenuCommand CMD_FILTER_NTSC_SVIDEO = 389;
constexpr MenuCommand CMD_FILTER_NTSC_RGB = 390;
constexpr MenuCommand CMD_PALETTE_PAL = 391;  // .. 395, in PaletteKind order
constexpr MenuCommand CMD_RENDER_SOFTWARE = 400;
constexpr MenuCommand CMD_RENDER_OPENGL = 401;
constexpr MenuCommand CMD_RENDER_OPENGL_BILINEAR = 402;
constexpr MenuCommand CMD_CUBE = 403;
constexpr MenuCommand CMD_VSYNC_ON = 404;
constexpr MenuCommand CMD_VSYNC_OFF = 405;
constexpr MenuCommand CMD_FULLSCREEN = 406;
constexpr MenuCommand CMD_STRETCH = 407;
constexpr MenuCommand CMD_SAVE_SETTINGS = 420;
constexpr MenuCommand CMD_SAVE_ON_EXIT = 421;
constexpr MenuCommand CMD_HARD_RESET = 500;
constexpr MenuCommand CMD_SOFT_RESET = 501;
constexpr MenuCommand CMD_ABOUT = 600;
constexpr MenuCommand CMD_SAVE_STATE = 700;
constexpr MenuCommand CMD_LOAD_STATE = 701;
constexpr MenuCommand CMD_INC_STATE = 702;
constexpr MenuCommand CMD_DEC_STATE = 703;
constexpr MenuCommand CMD_SLOT_0 = 704;  // .. 709
constexpr MenuCommand CMD_INPUT_CONFIG = 800;
constexpr MenuCommand CMD_SAMPLE_RATE_44100 = 900;  // .. 902, in SampleRateSetting order
constexpr MenuCommand CMD_CHANNELS_MONO = 910;
constexpr MenuCommand CMD_CHANNELS_STEREO = 911;
constexpr MenuCommand CMD_AUDIO_ENABLE = 920;

// The submenus, which report nothing.
constexpr MenuCommand MENU_FILE = 1000;
constexpr MenuCommand MENU_SETTINGS = 1001;
constexpr MenuCommand MENU_MODE = 1002;
constexpr MenuCommand MENU_VIDEO = 1003;
constexpr MenuCommand MENU_RENDERING = 1004;
constexpr MenuCommand MENU_FPS = 1005;
constexpr MenuCommand MENU_FRAME_SKIP = 1006;
constexpr MenuCommand MENU_VSYNC = 1007;
constexpr MenuCommand MENU_SIZE = 1008;
constexpr MenuCommand MENU_OVERSCAN = 1009;
constexpr MenuCommand MENU_OVERSCAN_DEFAULT = 1010;
constexpr MenuCommand MENU_FILTER = 1011;
constexpr MenuCommand MENU_SCALEX = 1012;
constexpr MenuCommand MENU_HQX = 1013;
constexpr MenuCommand MENU_NTSC = 1014;
constexpr MenuCommand MENU_PALETTE = 1015;
constexpr MenuCommand MENU_EFFECT = 1016;
constexpr MenuCommand MENU_AUDIO = 1017;
constexpr MenuCommand MENU_SAMPLE_RATE = 1018;
constexpr MenuCommand MENU_CHANNELS = 1019;
constexpr MenuCommand MENU_INPUT = 1020;
constexpr MenuCommand MENU_STATE = 1021;
constexpr MenuCommand MENU_POWER = 1022;
constexpr MenuCommand MENU_HELP = 1023;
constexpr MenuCommand MENU_COMMAND_END = 1024;

extern const std::span<const MenuEntry> gui_menu_entries;

// A key of the accelerator table: the virtual key with exactly these DeskModifier bits held.
struct Accelerator {
    uint16_t key;
    uint8_t modifiers;
    uint16_t command;
};

extern const std::span<const Accelerator> gui_accelerators;

// The command of a key press that the accelerator table holds, unless its menu item is greyed.
[[nodiscard]] std::optional<uint16_t> gui_translate_accelerator(const DeskEvent& event);

// The menu's state, on the desktop; which items are greyed is kept here as well.
void gui_menu_check(uint16_t command, bool on);
void gui_menu_enable(uint16_t command, bool enabled);
[[nodiscard]] bool gui_menu_enabled(uint16_t command);
