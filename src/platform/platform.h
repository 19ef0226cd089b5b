#pragma once

// All that the front end asks of a desktop. Windows answers it in win32/, Qt on X11 in linux/, and the
// tests' recording stand-in in headless/. A platform makes the widgets it is told to make, reports what
// the user did as events and draws what it is told: every decision about them is made in frontend/.
//
// Positions and sizes are in pixels of the client areas, but for dialogs, which are laid out in dialog
// units (a quarter of the dialog font's average character width, an eighth of its height). Key codes
// are Windows virtual-key codes on every platform.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// --- The windows -------------------------------------------------------------------------------------

// The main frame (with its menu), the child that SDL draws into, and the toolbar's widgets. Controls carry
// the numbers the front end gives them, which its events report.
enum DeskWindow : uint8_t {
    DESK_MAIN_FRAME,
    DESK_VIDEO_CHILD,
    DESK_TOOLBAR,
    DESK_TIMELINE_PANEL,
    DESK_TIMELINE_BAR,
    DESK_SPACER_RIGHT,
    DESK_SLOT_PANEL,
    DESK_SLOT_COMBO,
    DESK_SAVE_BUTTON,
    DESK_LOAD_BUTTON,
    DESK_SPACER_LEFT,
    DESK_TOOLBAR_FILLER,
    DESK_WINDOW_COUNT
};

struct DeskRect {
    int x, y, width, height;

    bool operator==(const DeskRect&) const = default;
};

struct DeskColour {
    uint8_t red, green, blue;
};

// One entry of the main menu, in order: a submenu's entries follow it, one level deeper. `command` is the
// number reported when the item is chosen; submenus carry a number too, so that they can be greyed and
// renamed, but report nothing. A text shows its key after a '\t'; '&' marks the mnemonic.
struct MenuEntry {
    enum Kind : uint8_t { ITEM, SUBMENU, SEPARATOR } kind;
    uint8_t depth;
    uint16_t command;
    std::string_view text;
};

// The parents: the video child and the toolbar are the main frame's; the spacers, the filler and the two
// panels are the toolbar's; the trackbar is the timeline panel's; the combo and the buttons are the slot
// panel's. The combo is owner-drawn, and the Save and Load buttons are drawn flat, sunken while pressed,
// with grey text while disabled.
enum DeskCreateResult : uint8_t { DESK_CREATED, DESK_REGISTRATION_FAILED, DESK_CREATION_FAILED };

// Makes every window, hidden but for the toolbar's children, with the menu. Places nothing.
[[nodiscard]] DeskCreateResult desk_create_windows(std::span<const MenuEntry> menu);

// The native handle SDL draws into (SDL_WINDOWID).
[[nodiscard]] uint64_t desk_native_handle(DeskWindow window);

// Sizes the main frame, keeping its top-left corner, so that its client area is width x height.
void desk_set_client_size(int width, int height);
void desk_place(DeskWindow window, DeskRect rect);
void desk_show(DeskWindow window, bool shown);
void desk_focus_video();
void desk_set_title(std::string_view title);

// Fullscreen: the main frame loses its caption, border and menu and stays on top; or regains them.
void desk_set_frame_fullscreen(bool fullscreen);
// The main frame's outer rectangle on the desktop, and a move and resize of it.
[[nodiscard]] DeskRect desk_frame_placement();
void desk_set_frame_placement(DeskRect rect);
// The monitor that holds the main frame, or the primary one.
[[nodiscard]] DeskRect desk_monitor_rect();
void desk_show_cursor(bool shown);

// --- The menu ----------------------------------------------------------------------------------------

void desk_menu_check(uint16_t command, bool checked);
// Items and submenus alike.
void desk_menu_enable(uint16_t command, bool enabled);
void desk_menu_set_text(uint16_t command, std::string_view text);

// --- The toolbar ---------------------------------------------------------------------------------------

// The slot list: its items' texts, and the one shown in the closed list.
void desk_combo_set_items(DeskWindow combo, std::span<const std::string> items);
void desk_combo_select(DeskWindow combo, int item);
[[nodiscard]] int desk_combo_selected(DeskWindow combo);
void desk_redraw(DeskWindow window);
void desk_enable(DeskWindow window, bool enabled);

// The timeline trackbar: positions 0..last, a tooltip under it.
void desk_trackbar_set_range(int last);
void desk_trackbar_set_position(int position);
[[nodiscard]] int desk_trackbar_position();

// --- Dialogs -------------------------------------------------------------------------------------------

struct DialogControl {
    enum Kind : uint8_t {
        GROUP,
        LABEL,
        CENTRED_LABEL,
        BUTTON,
        DEFAULT_BUTTON,
        LIST,
        OWNER_DRAWN_LIST,
        PICTURE,
    } kind;
    uint16_t id;  // 0 for controls that report nothing
    std::string_view text;
    DeskRect rect;
};

struct DialogLayout {
    std::string_view title;
    int width, height;
    std::string_view font;
    uint8_t font_points;
    std::span<const DialogControl> controls;
};

using DeskDialog = int;  // 0 is none

// Opens a dialog over `owner` (0 for the main frame), which stays disabled until the dialog closes when
// `modal` is set. Its events arrive with the rest, and the front end runs the loop that waits for them:
// a modal dialog is one whose opener does not return before it closes.
[[nodiscard]] DeskDialog desk_dialog_open(const DialogLayout& layout, DeskDialog owner, bool modal);
void desk_dialog_close(DeskDialog dialog);
void desk_dialog_set_title(DeskDialog dialog, std::string_view title);
void desk_dialog_set_text(DeskDialog dialog, uint16_t control, std::string_view text);
void desk_dialog_enable(DeskDialog dialog, uint16_t control, bool enabled);
void desk_dialog_focus(DeskDialog dialog, uint16_t control);
void desk_dialog_set_items(DeskDialog dialog, uint16_t list, std::span<const std::string> items);
void desk_dialog_select(DeskDialog dialog, uint16_t list, int item);  // -1 selects none
// A PICTURE control shows 64 x 64 pixels of 0xRRGGBB, with white as the dialog's own background.
void desk_dialog_set_picture(DeskDialog dialog, uint16_t control, std::span<const uint32_t> pixels);

// --- Events --------------------------------------------------------------------------------------------

enum DeskEventKind : uint8_t {
    DESK_KEY_DOWN,  // code: virtual key. Auto-repeat sends more
    DESK_KEY_UP,
    DESK_SYSTEM_KEY,    // a key pressed with Alt held: only the accelerators see it
    DESK_MOUSE_MOVE,    // x, y in the video child's client area
    DESK_MOUSE_BUTTON,  // code 0 left, 1 right; pressed
    DESK_MENU_COMMAND,  // code: the item's command
    DESK_CLOSE,         // the user or desk_post_close asked the main frame to close
    DESK_REPAINT,       // the picture must be drawn again
    DESK_MODAL_BEGIN,   // a menu is open, or the main frame is being moved: the machine should wait
    DESK_MODAL_END,
    DESK_CONTROL,  // code: the control's id, or in the main frame its DeskWindow; notice; value
};

enum DeskNotice : uint8_t {
    NOTICE_CLICKED,
    NOTICE_LIST_OPENED,
    NOTICE_LIST_CLOSED,
    NOTICE_SELECTION_CHANGED,
    NOTICE_THUMB_GRABBED,   // the trackbar's tooltip appears
    NOTICE_THUMB_RELEASED,  // ... and goes
    NOTICE_THUMB_MOVED,
    NOTICE_DIALOG_CLOSED,  // the close box. Keys, Esc and Enter among them, arrive as keys
};

// The modifier keys held when a key event happened.
enum DeskModifier : uint8_t { DESK_SHIFT = 1, DESK_CTRL = 2, DESK_ALT = 4 };

struct DeskEvent {
    DeskEventKind kind;
    DeskDialog dialog;  // the dialog the event belongs to, or 0
    uint16_t code;
    DeskNotice notice;
    int value;
    bool pressed;
    int x, y;
    bool in_video_child;
    uint8_t modifiers;  // DeskModifier bits, for the key events
};

// The next event, when one is waiting; with `wait_ms`, waits at most that long for one.
[[nodiscard]] std::optional<DeskEvent> desk_next_event(unsigned wait_ms = 0);
// A close request, handled like the user's.
void desk_post_close();

// --- What the platform asks of the front end while it draws ------------------------------------------

// An owner-drawn list's item (the slot list, a dialog's OWNER_DRAWN_LIST): filled with `back`, its text
// in `text_colour` on one line. `dialog` is 0 for the slot list.
struct DeskItemLook {
    std::string text;
    DeskColour back;
    DeskColour text_colour;
};
[[nodiscard]] DeskItemLook gui_item_look(DeskDialog dialog, uint16_t control, int item, bool highlighted);

// The trackbar's tooltip, asked for whenever it shows or the thumb moves.
[[nodiscard]] std::string gui_tooltip_text();

// --- Boxes and files -----------------------------------------------------------------------------------

void desk_message_box(std::string_view title, std::string_view text, bool warning);
// The open-file dialog: the cartridge the user chose, or nothing.
struct FileFilter {
    std::string_view name;
    std::string_view patterns;  // "*.nes;*.NES"
};
[[nodiscard]] std::optional<std::string> desk_choose_file(std::span<const FileFilter> filters);

// --- The system ----------------------------------------------------------------------------------------

// The user's documents folder, or empty when there is none.
[[nodiscard]] std::string desk_documents_folder();
// The finest clock there is: its counts per second, or nothing when there is none; and its reading.
[[nodiscard]] std::optional<uint64_t> desk_counter_frequency();
[[nodiscard]] uint64_t desk_counter_now();
void desk_sleep_ms(unsigned ms);
// Keeps the calling thread on one processor; threads it starts later are free.
void desk_pin_thread(unsigned processor);

// A joystick as the Windows multimedia interface reports it: six axes (0x7FFF at rest and in the dead
// zone) and 32 buttons. Nothing when joystick `id` does not answer.
struct JoystickReading {
    uint32_t axes[6];
    uint32_t buttons;
};
[[nodiscard]] std::optional<JoystickReading> desk_read_joystick(unsigned id);
