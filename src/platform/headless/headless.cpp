/*
 * Plays the desktop in memory, so that the program runs without windows, a user or a real clock.
 * The desk_ functions record what the program asks for in the shared headless object and answer
 * from it. A test queues input through the methods of HeadlessDesktop, and desk_next_event hands
 * it out in order. Time is the number now_ms, which waits and sleeps move forward at once.
 */
#include "platform/headless/headless.h"

#include <cstdio>
#include <cstdlib>

#include "core/general_settings.h"
#include "core/machine.h"
#include "output/video.h"

HeadlessDesktop headless;

namespace {

// More waits than any dialog or pause of a test needs: one that goes on is waiting for nothing.
constexpr int IDLE_WAIT_LIMIT = 100'000;
// Counts empty waits in a row. It lies outside headless, so clear leaves it alone; a delivered
// event resets it.
int idle_waits;

// The lookup is checked, so a window outside the container throws instead of touching other
// memory.
HeadlessWindow& window_of(DeskWindow window) { return headless.windows.at(window); }

// Null for a number that was never opened. A closed dialog is still found, because closing only
// clears its open flag.
HeadlessDialog* find_dialog(DeskDialog dialog) {
    const auto found = headless.dialogs.find(dialog);
    return found == headless.dialogs.end() ? nullptr : &found->second;
}

}  // namespace

// Puts everything back to its defaults, the when_idle callback and queued events included. The
// clock is carried over so that time does not jump back for code that remembers an earlier
// reading.
void HeadlessDesktop::clear() {
    const uint64_t now = now_ms;
    *this = HeadlessDesktop{};
    now_ms = now;
}

// Alt turns a key going down into DESK_SYSTEM_KEY, while the release is DESK_KEY_UP with or
// without it.
void HeadlessDesktop::key(uint16_t code, bool down, uint8_t modifiers) {
    const bool alt = (modifiers & DESK_ALT) != 0;
    events.push_back({.kind = down ? (alt ? DESK_SYSTEM_KEY : DESK_KEY_DOWN) : DESK_KEY_UP,
                      .code = code,
                      .pressed = down,
                      .in_video_child = true,
                      .modifiers = modifiers});
}

void HeadlessDesktop::press(uint16_t code, uint8_t modifiers) {
    key(code, true, modifiers);
    key(code, false, modifiers);
}

void HeadlessDesktop::command(uint16_t number) {
    events.push_back({.kind = DESK_MENU_COMMAND, .code = number});
}

void HeadlessDesktop::close() { events.push_back({.kind = DESK_CLOSE}); }

void HeadlessDesktop::control(uint16_t code, DeskNotice notice, int value, DeskDialog dialog) {
    events.push_back(
        {.kind = DESK_CONTROL, .dialog = dialog, .code = code, .notice = notice, .value = value});
}

// Throws for a command the menu does not contain, which includes separators, as those are not
// recorded.
const HeadlessMenuItem& HeadlessDesktop::item(uint16_t number) const { return menu.at(number); }

// An empty title means the dialog opened last. Otherwise the first match is returned, even if it
// has been closed; null means no match.
HeadlessDialog* HeadlessDesktop::dialog(const std::string& wanted) {
    if (wanted.empty()) return find_dialog(last_dialog);
    for (auto& [number, open] : dialogs) {
        if (open.title == wanted) return &open;
    }
    return nullptr;
}

// --- The windows -------------------------------------------------------------------------------------

DeskCreateResult desk_create_windows(std::span<const MenuEntry> menu) {
    // Lets a test simulate a failure; the menu and windows then stay untouched.
    if (headless.create_result != DESK_CREATED) return headless.create_result;
    headless.menu.clear();
    headless.menu_order.clear();
    std::vector<uint16_t> parents;  // the open submenus, one for each level
    for (const MenuEntry& entry : menu) {
        // Cutting the list to the entry's depth closes the submenus that ended before it. A
        // submenu at depth 0 adds itself, an entry at depth 1 then has it as parent, and the next
        // entry at depth 0 empties the list and gets parent 0.
        parents.resize(entry.depth);
        const uint16_t parent = parents.empty() ? 0 : parents.back();
        if (entry.kind != MenuEntry::SEPARATOR) {
            headless.menu[entry.command] = {entry.kind, parent, std::string(entry.text)};
            headless.menu_order.push_back(entry.command);
        }
        if (entry.kind == MenuEntry::SUBMENU) parents.push_back(entry.command);
    }
    for (size_t which = 0; which < headless.windows.size(); ++which) {
        // Only the toolbar's children start out visible, as children do.
        const bool toolbar_child = which != DESK_MAIN_FRAME && which != DESK_VIDEO_CHILD;
        headless.windows[which] = {.created = true, .shown = toolbar_child};
    }
    return DESK_CREATED;
}

// Nobody draws into this desktop's windows, so the picture stays off screen.
uint64_t desk_native_handle(DeskWindow) { return 0; }

void desk_set_client_size(int width, int height) {
    window_of(DESK_MAIN_FRAME).rect.width = width;
    window_of(DESK_MAIN_FRAME).rect.height = height;
    // A frame with a caption and a menu is larger than its client area.
    const int border = headless.fullscreen_frame ? 0 : 8;
    const int caption = headless.fullscreen_frame ? 0 : 50;
    // A client area of 512 by 480 gives a placement of 520 by 530, or the same 512 by 480 when the
    // frame is fullscreen. desk_set_frame_placement does the reverse and must use the same
    // margins.
    headless.frame_placement.width = width + border;
    headless.frame_placement.height = height + caption;
}

void desk_place(DeskWindow window, DeskRect rect) {
    window_of(window).rect = rect;
    // Placing a window counts as a redraw, so tests see it in the same counter as desk_redraw.
    ++window_of(window).redraws;
}

void desk_show(DeskWindow window, bool shown) { window_of(window).shown = shown; }
void desk_focus_video() { headless.video_focused = true; }
void desk_set_title(std::string_view title) { headless.title = title; }

void desk_set_frame_fullscreen(bool fullscreen) {
    headless.fullscreen_frame = fullscreen;
    // Changing the frame loses the focus, and the program has to call desk_focus_video again. The
    // sizes stay until the next call that sets them.
    headless.video_focused = false;
}

DeskRect desk_frame_placement() { return headless.frame_placement; }

void desk_set_frame_placement(DeskRect rect) {
    headless.frame_placement = rect;
    const int border = headless.fullscreen_frame ? 0 : 8;
    const int caption = headless.fullscreen_frame ? 0 : 50;
    // Takes the margins off again: a placement of 520 by 530 gives a client area of 512 by 480.
    // Only the size is updated, not the position.
    window_of(DESK_MAIN_FRAME).rect.width = rect.width - border;
    window_of(DESK_MAIN_FRAME).rect.height = rect.height - caption;
}

DeskRect desk_monitor_rect() { return headless.monitor; }
void desk_show_cursor(bool shown) { headless.cursor_shown = shown; }

// --- The menu ----------------------------------------------------------------------------------------

void desk_menu_check(uint16_t command, bool checked) {
    // The test for presence matters here and in the next two functions: indexing the menu with an
    // unknown command would add an entry to it.
    if (headless.menu.contains(command)) headless.menu[command].checked = checked;
}

void desk_menu_enable(uint16_t command, bool enabled) {
    if (headless.menu.contains(command)) headless.menu[command].enabled = enabled;
}

void desk_menu_set_text(uint16_t command, std::string_view text) {
    if (headless.menu.contains(command)) headless.menu[command].text = text;
}

// --- The toolbar ---------------------------------------------------------------------------------------

void desk_combo_set_items(DeskWindow, std::span<const std::string> items) {
    // There is one list and one selection, whichever window is named.
    headless.combo_items.assign(items.begin(), items.end());
}
void desk_combo_select(DeskWindow, int item) { headless.combo_selected = item; }
int desk_combo_selected(DeskWindow) { return headless.combo_selected; }
void desk_redraw(DeskWindow window) { ++window_of(window).redraws; }
void desk_enable(DeskWindow window, bool enabled) { window_of(window).enabled = enabled; }

void desk_trackbar_set_range(int last) { headless.trackbar_last = last; }
void desk_trackbar_set_position(int position) { headless.trackbar_position = position; }
int desk_trackbar_position() { return headless.trackbar_position; }

// --- Dialogs -------------------------------------------------------------------------------------------

DeskDialog desk_dialog_open(const DialogLayout& layout, DeskDialog owner, bool modal) {
    // Numbers go up by one with each dialog and are not reused after a close, so an old number
    // cannot reach a newer dialog. clear starts the count again.
    const DeskDialog number = headless.last_dialog + 1;
    headless.last_dialog = number;
    HeadlessDialog& dialog = headless.dialogs[number];
    dialog = {.title = std::string(layout.title),
              .width = layout.width,
              .height = layout.height,
              .owner = owner,
              .modal = modal,
              .open = true,
              .controls = {layout.controls.begin(), layout.controls.end()}};
    for (const DialogControl& control : layout.controls) {
        // Controls with id 0 cannot be addressed by number, so their text stays only in the
        // controls list.
        if (control.id != 0) dialog.texts[control.id] = control.text;
    }
    return number;
}

void desk_dialog_close(DeskDialog dialog) {
    // The entry stays in place, so a test can still read the texts and selections after the close.
    // An unknown number is ignored, here and in the setters below.
    if (HeadlessDialog* open = find_dialog(dialog)) open->open = false;
}

void desk_dialog_set_title(DeskDialog dialog, std::string_view title) {
    if (HeadlessDialog* open = find_dialog(dialog)) open->title = title;
}

void desk_dialog_set_text(DeskDialog dialog, uint16_t control, std::string_view text) {
    if (HeadlessDialog* open = find_dialog(dialog)) open->texts[control] = text;
}

void desk_dialog_enable(DeskDialog dialog, uint16_t control, bool enabled) {
    if (HeadlessDialog* open = find_dialog(dialog)) open->enabled[control] = enabled;
}

void desk_dialog_focus(DeskDialog dialog, uint16_t control) {
    if (HeadlessDialog* open = find_dialog(dialog)) open->focus = control;
}

void desk_dialog_set_items(DeskDialog dialog, uint16_t list, std::span<const std::string> items) {
    if (HeadlessDialog* open = find_dialog(dialog)) open->items[list].assign(items.begin(), items.end());
}

void desk_dialog_select(DeskDialog dialog, uint16_t list, int item) {
    if (HeadlessDialog* open = find_dialog(dialog)) open->selected[list] = item;
}

void desk_dialog_set_picture(DeskDialog dialog, uint16_t, std::span<const uint32_t> pixels) {
    // One picture is held for each dialog, whichever control was named.
    if (HeadlessDialog* open = find_dialog(dialog)) open->picture.assign(pixels.begin(), pixels.end());
}

// --- Events --------------------------------------------------------------------------------------------

std::optional<DeskEvent> desk_next_event(unsigned wait_ms) {
    // With nothing queued, a wait adds its whole length to the clock at once and then gives
    // when_idle a chance to queue something. A wait of 0 only polls: it neither moves the clock
    // nor counts as idle.
    if (headless.events.empty() && wait_ms > 0) {
        headless.now_ms += wait_ms;
        if (headless.when_idle) headless.when_idle();
        // The 100,001st empty wait in a row aborts, so a test that hangs ends with a message
        // instead of running forever.
        if (headless.events.empty() && ++idle_waits > IDLE_WAIT_LIMIT) {
            std::fputs("the headless desktop was left waiting for an event that never came\n", stderr);
            std::abort();
        }
    }
    if (headless.events.empty()) return std::nullopt;
    idle_waits = 0;
    const DeskEvent event = headless.events.front();
    headless.events.pop_front();
    return event;
}

// Joins the end of the queue, so events already waiting are delivered first.
void desk_post_close() { headless.close(); }

// --- Boxes and files -----------------------------------------------------------------------------------

void desk_message_box(std::string_view title, std::string_view text, bool warning) {
    // Recorded and returned from at once; nobody has to dismiss it.
    headless.messages.push_back({std::string(title), std::string(text), warning});
}

std::optional<std::string> desk_choose_file(std::span<const FileFilter> filters) {
    headless.offered_filters.assign(filters.begin(), filters.end());
    // Each call uses up one prepared answer. Once they run out, the result is empty, as if no file
    // had been chosen.
    if (headless.chosen_files.empty()) return std::nullopt;
    std::optional<std::string> chosen = headless.chosen_files.front();
    headless.chosen_files.pop_front();
    return chosen;
}

// --- The system ----------------------------------------------------------------------------------------

std::string desk_documents_folder() { return headless.documents_folder; }

// With no frequency set, desk_counter_now falls back to 1000 / 1000 = 1 count a millisecond; with
// 3,000,000 it gives 3000.
std::optional<uint64_t> desk_counter_frequency() { return headless.counter_frequency; }

// Exact for every frequency that is a whole number of counts a millisecond.
uint64_t desk_counter_now() { return headless.now_ms * (headless.counter_frequency.value_or(1000) / 1000); }

// Returns immediately and, unlike a wait in desk_next_event, does not run when_idle.
void desk_sleep_ms(unsigned ms) { headless.now_ms += ms; }
void desk_pin_thread(unsigned processor) { headless.pinned_processor = processor; }

std::optional<JoystickReading> desk_read_joystick(unsigned id) {
    // An id past the end reads as no joystick, like an empty slot.
    return id < headless.joysticks.size() ? headless.joysticks[id] : std::nullopt;
}

// Prepares a run that does not depend on chance, sound or a display. The overrides must follow
// machine_load_settings, or the loaded values could replace them; the seed is fixed before it.
void headless_load_settings() {
    machine_fixed_seed = 1;
    machine_load_settings();
    general_settings.audio_enabled = 0;
    video_settings.renderer = RENDERER_SOFTWARE;
    video_settings.filter = FILTER_NONE;
}
