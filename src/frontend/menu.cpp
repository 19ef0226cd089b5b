/*
 * Holds the menu tree and the keyboard shortcuts as constant tables, and remembers which commands
 * are greyed. A key event is matched against the shortcut table and yields its command only if
 * that command is enabled. Enabling or greying goes through this code so that the remembered state
 * and the desktop's menu change together; check marks are passed straight on and not remembered.
 * Commands are limited to numbers below MENU_COMMAND_END, the size of the greyed set.
 */
#include "frontend/menu.h"

#include <array>
#include <bitset>

#include "frontend/key_names.h"

namespace {

// The depth is the nesting level: "PAL" at 2 belongs to "&Mode" at 1, which belongs to "&Settings"
// at 0. The key written after the tab is text only; the shortcut itself comes from ACCELERATORS,
// so a changed key has to be changed in both places.
constexpr MenuEntry item(uint8_t depth, uint16_t command, std::string_view text) {
    return {MenuEntry::ITEM, depth, command, text};
}
// The entries that follow at a greater depth are its contents, up to the next entry at its own
// depth or less. This makes the order of the rows in MENU part of their meaning.
constexpr MenuEntry submenu(uint8_t depth, uint16_t command, std::string_view text) {
    return {MenuEntry::SUBMENU, depth, command, text};
}
// Carries command 0 and no text, as there is nothing to pick, but still needs the depth of the
// list it divides.
constexpr MenuEntry separator(uint8_t depth) { return {MenuEntry::SEPARATOR, depth, 0, {}}; }

// clang-format off
constexpr MenuEntry MENU[] = {
    submenu(0, MENU_FILE, "&File"),
        item(1, CMD_OPEN, "&Open\tCtrl+O"),
        separator(1),
        item(1, CMD_EXIT, "E&xit\tAlt+F4"),
    submenu(0, MENU_SETTINGS, "&Settings"),
        submenu(1, MENU_MODE, "&Mode"),
            item(2, CMD_MODE_PAL, "PAL\tF6"),
            item(2, CMD_MODE_NTSC, "NTSC\tF7"),
            item(2, CMD_MODE_AUTO, "Auto\tF8"),
        separator(1),
        submenu(1, MENU_VIDEO, "&Video"),
            submenu(2, MENU_RENDERING, "&Rendering"),
                item(3, CMD_RENDER_SOFTWARE, "Software"),
                item(3, CMD_RENDER_OPENGL, "OpenGL"),
                item(3, CMD_RENDER_OPENGL_BILINEAR, "OpenGL Bilinear"),
            submenu(2, MENU_FPS, "FPS"),
                item(3, 320, "Default"), item(3, 321, "58"), item(3, 322, "57"), item(3, 323, "56"),
                item(3, 324, "55"), item(3, 325, "54"), item(3, 326, "53"), item(3, 327, "52"),
                item(3, 328, "51"), item(3, 330, "49"), item(3, 331, "48"), item(3, 332, "47"),
                item(3, 333, "46"), item(3, 334, "45"), item(3, 335, "44"),
            submenu(2, MENU_FRAME_SKIP, "Frame skip"),
                item(3, 340, "Default"), item(3, 341, "1"), item(3, 342, "2"), item(3, 343, "3"),
                item(3, 344, "4"), item(3, 345, "5"), item(3, 346, "6"), item(3, 347, "7"),
                item(3, 348, "8"), item(3, 349, "9"),
            submenu(2, MENU_VSYNC, "&VSync"),
                item(3, CMD_VSYNC_ON, "On"),
                item(3, CMD_VSYNC_OFF, "Off"),
            separator(2),
            submenu(2, MENU_SIZE, "S&ize"),
                item(3, 360, "1x\t1"), item(3, 361, "2x\t2"), item(3, 362, "3x\t3"), item(3, 363, "4x\t4"),
            submenu(2, MENU_OVERSCAN, "&Overscan"),
                item(3, CMD_OVERSCAN_DEFAULT, "Default"),
                item(3, CMD_OVERSCAN_ON, "On"),
                item(3, CMD_OVERSCAN_OFF, "Off"),
                separator(3),
                submenu(3, MENU_OVERSCAN_DEFAULT, "Deafult value"),
                    item(4, CMD_OVERSCAN_DEFAULT_ON, "On"),
                    item(4, CMD_OVERSCAN_DEFAULT_OFF, "Off"),
            submenu(2, MENU_FILTER, "&Filter"),
                item(3, CMD_FILTER_NONE, "No Filter"),
                item(3, CMD_FILTER_BILINEAR, "Bilinear"),
                submenu(3, MENU_SCALEX, "&Scalex"),
                    item(4, 382, "Scale2X"), item(4, 383, "Scale3X"), item(4, 384, "Scale4X"),
                submenu(3, MENU_HQX, "&Hqx"),
                    item(4, 385, "Hq2x"), item(4, 386, "Hq3x"), item(4, 387, "Hq4x"),
                submenu(3, MENU_NTSC, "&NTSC"),
                    item(4, 388, "Composite"), item(4, 389, "S-Video"), item(4, 390, "RGB"),
            submenu(2, MENU_PALETTE, "&Palette"),
                item(3, 391, "PAL"), item(3, 392, "NTSC"), item(3, 393, "Sony CXA2025AS US"),
                item(3, 394, "Monochrome"), item(3, 395, "Green"),
            submenu(2, MENU_EFFECT, "&Effect"),
                item(3, CMD_CUBE, "Cube\tR"),
            separator(2),
            item(2, CMD_FULLSCREEN, "F&ullscreen\tAlt+Enter"),
            item(2, CMD_STRETCH, "S&tretch in fullscreen\tP"),
        submenu(1, MENU_AUDIO, "&Audio"),
            submenu(2, MENU_SAMPLE_RATE, "Sample rate"),
                item(3, 900, "44100"), item(3, 901, "22050"), item(3, 902, "11025"),
            submenu(2, MENU_CHANNELS, "Channels"),
                item(3, CMD_CHANNELS_MONO, "Mono"),
                item(3, CMD_CHANNELS_STEREO, "Stereo"),
            separator(2),
            item(2, CMD_AUDIO_ENABLE, "Enable\tCtrl+A"),
        submenu(1, MENU_INPUT, "&Input"),
            item(2, CMD_INPUT_CONFIG, "Config"),
        separator(1),
        item(1, CMD_SAVE_SETTINGS, "Save settings\tCtrl+W"),
        item(1, CMD_SAVE_ON_EXIT, "Save settings on exit"),
    submenu(0, MENU_STATE, "S&tate"),
        item(1, CMD_SAVE_STATE, "Save state\tF1"),
        item(1, CMD_LOAD_STATE, "Load state\tF4"),
        separator(1),
        item(1, CMD_INC_STATE, "Inc state\tF3"),
        item(1, CMD_DEC_STATE, "Dec state\tF2"),
        separator(1),
        item(1, 704, "Slot 0"), item(1, 705, "Slot 1"), item(1, 706, "Slot 2"),
        item(1, 707, "Slot 3"), item(1, 708, "Slot 4"), item(1, 709, "Slot 5"),
    submenu(0, MENU_POWER, "&Power"),
        item(1, CMD_HARD_RESET, "&Hard Reset\tF11"),
        separator(1),
        item(1, CMD_SOFT_RESET, "Soft R&eset\tF12"),
    submenu(0, MENU_HELP, "&Help"),
        item(1, CMD_ABOUT, "About"),
};


// A key may appear more than once with different modifiers: F4 alone loads a state, while Alt+F4
// exits. Two rows with the same key and modifiers would leave the second unreachable, since the
// search stops at the first match. Letters and digits are given as capitals or digits because
// those characters are their own key codes.
constexpr Accelerator ACCELERATORS[] = {
    {'O', DESK_CTRL, CMD_OPEN},          {vk::F4, DESK_ALT, CMD_EXIT},
    {vk::F1, 0, CMD_SAVE_STATE},          {vk::F4, 0, CMD_LOAD_STATE},
    {vk::F3, 0, CMD_INC_STATE},           {vk::F2, 0, CMD_DEC_STATE},
    {vk::F6, 0, CMD_MODE_PAL},            {vk::F7, 0, CMD_MODE_NTSC},
    {vk::F8, 0, CMD_MODE_AUTO},           {'1', 0, 360},
    {'2', 0, 361},                       {'3', 0, 362},
    {'4', 0, 363},                       {vk::F11, 0, CMD_HARD_RESET},
    {vk::F12, 0, CMD_SOFT_RESET},         {vk::RETURN, DESK_ALT, CMD_FULLSCREEN},
    {'R', 0, CMD_CUBE},                  {'P', 0, CMD_STRETCH},
    {'W', DESK_CTRL, CMD_SAVE_SETTINGS}, {'A', DESK_CTRL, CMD_AUDIO_ENABLE},
};
// clang-format on

std::bitset<MENU_COMMAND_END> greyed;

}  // namespace

// Both spans only view the constant tables above, so they stay valid for the whole run and copy
// nothing.
const std::span<const MenuEntry> gui_menu_entries = MENU;
const std::span<const Accelerator> gui_accelerators = ACCELERATORS;

// Alt+Enter as a system key gives held = DESK_ALT and so CMD_FULLSCREEN, even if the event's
// modifiers are empty. Modifier bits other than Shift, Ctrl and Alt are masked out and cannot
// spoil a match.
std::optional<uint16_t> gui_translate_accelerator(const DeskEvent& event) {
    // Releases and events that are not keys never give a command, so a shortcut runs on the press
    // alone.
    if (event.kind != DESK_KEY_DOWN && event.kind != DESK_SYSTEM_KEY) return std::nullopt;
    // A key pressed with Alt arrives as a system key, whatever its modifiers say.
    const uint8_t held = (event.modifiers & (DESK_SHIFT | DESK_CTRL | DESK_ALT))
                         | (event.kind == DESK_SYSTEM_KEY ? DESK_ALT : 0);
    for (const Accelerator& accelerator : ACCELERATORS) {
        // The modifiers must be equal, not merely included: Shift+F1 does not save a state,
        // because the row for F1 asks for none.
        if (accelerator.key != event.code || accelerator.modifiers != held) continue;
        // A greyed command looks to the caller like a key without a shortcut. The caller then
        // hands the event to the window instead of running anything.
        if (!gui_menu_enabled(accelerator.command)) return std::nullopt;
        return accelerator.command;
    }
    return std::nullopt;
}

void gui_menu_check(uint16_t command, bool on) {
    // Numbers past the end are dropped here, so the desktop is not asked about them.
    if (command < MENU_COMMAND_END) desk_menu_check(command, on);
}

void gui_menu_enable(uint16_t command, bool enabled) {
    // The index has to be checked first, as std::bitset's operator[] does no range check of its
    // own.
    if (command >= MENU_COMMAND_END) return;
    // Stored inverted, so the set's initial zeros mean that every command starts out enabled.
    greyed[command] = !enabled;
    desk_menu_enable(command, enabled);
}

// A number out of range counts as disabled, and the test on the left keeps it from being used as
// an index. A number in range that no item uses, such as 329, counts as enabled. The answer
// reflects the calls to gui_menu_enable and does not ask the desktop.
bool gui_menu_enabled(uint16_t command) { return command < MENU_COMMAND_END && !greyed[command]; }
