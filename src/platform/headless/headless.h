#pragma once

// The desktop of the tests, the benchmark and tovak-headless: nobody watches, and time passes only when
// the machine sleeps or a test moves it on. It records what the front end asks of it, so that a test can
// look at what a user would see, and answers from a script: the events, the file the user picks, the
// joysticks and the clock.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct HeadlessWindow {
    bool created;
    bool shown;
    bool enabled = true;
    DeskRect rect;  // in the parent's client area; for the main frame, its client size
    int redraws;
};

struct HeadlessMenuItem {
    MenuEntry::Kind kind;
    uint16_t parent;  // the submenu's command, 0 at the top
    std::string text;
    bool checked;
    bool enabled = true;
};

struct HeadlessMessage {
    std::string title;
    std::string text;
    bool warning;
};

struct HeadlessDialog {
    std::string title;
    int width, height;
    DeskDialog owner;
    bool modal;
    bool open;
    std::vector<DialogControl> controls;
    std::map<uint16_t, std::string> texts;
    std::map<uint16_t, bool> enabled;
    std::map<uint16_t, std::vector<std::string>> items;
    std::map<uint16_t, int> selected;
    std::vector<uint32_t> picture;
    uint16_t focus;
};

struct HeadlessDesktop {
    // The clock's reading in milliseconds, which the counter shows at `counter_frequency` counts a
    // second; nothing is a desktop without a counter.
    uint64_t now_ms;
    std::optional<uint64_t> counter_frequency = 1000;

    // What the desktop refuses, and where the user keeps documents (nowhere a folder can be made, unless
    // a test says otherwise).
    DeskCreateResult create_result = DESK_CREATED;
    std::string documents_folder = "/dev/null";

    // The windows and the menu.
    std::array<HeadlessWindow, DESK_WINDOW_COUNT> windows;
    std::string title;
    bool fullscreen_frame;
    DeskRect frame_placement{100, 100, 0, 0};
    DeskRect monitor{0, 0, 1920, 1080};
    bool cursor_shown = true;
    bool video_focused;
    std::map<uint16_t, HeadlessMenuItem> menu;
    std::vector<uint16_t> menu_order;  // the commands as the menu lists them

    // The toolbar.
    std::vector<std::string> combo_items;
    int combo_selected = -1;
    int trackbar_last;
    int trackbar_position;

    // Boxes, files, dialogs and the system.
    std::vector<HeadlessMessage> messages;
    std::deque<std::optional<std::string>> chosen_files;  // the answers to the open-file dialog, in turn
    std::vector<FileFilter> offered_filters;
    std::map<DeskDialog, HeadlessDialog> dialogs;
    DeskDialog last_dialog;
    std::optional<unsigned> pinned_processor;
    std::array<std::optional<JoystickReading>, 16> joysticks;

    // What the user does next. When the queue runs dry while the front end waits, `when_idle` may queue
    // more; a wait that nothing ever ends is a fault of the test, reported and fatal.
    std::deque<DeskEvent> events;
    std::function<void()> when_idle;

    // Forgets everything above but the clock.
    void clear();

    void key(uint16_t code, bool down, uint8_t modifiers = 0);
    void press(uint16_t code, uint8_t modifiers = 0);  // down, then up
    void command(uint16_t number);
    void close();
    void control(uint16_t code, DeskNotice notice, int value = 0, DeskDialog dialog = 0);

    [[nodiscard]] const HeadlessMenuItem& item(uint16_t number) const;
    // The dialog opened last, or the one titled `wanted`.
    [[nodiscard]] HeadlessDialog* dialog(const std::string& wanted = {});
};
extern HeadlessDesktop headless;

// The settings a run without a desktop starts from, the same on every run: those of the files and the
// defaults, with the random numbers from a fixed seed, no sound, and the software picture unfiltered.
void headless_load_settings();
