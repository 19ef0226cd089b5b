/*
 * Lets the user choose the device on each controller port and bind pad buttons to keys and
 * joystick controls. Edits climb through copies: the setup dialog changes input_capture.working,
 * its OK writes that to the port's copy, and OK in the configuration dialog writes both copies to
 * the live ports, while Cancel drops the edits of its own level. input_open_config_dialog runs its
 * own event loop with the machine paused and hands each event to the dialog it belongs to, until
 * config_dialog is 0. Keys being bound arrive as events, but a joystick is polled by time from
 * that same loop.
 */
#include "frontend/input_dialogs.h"

#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/machine.h"
#include "frontend/commands.h"
#include "frontend/gui.h"
#include "frontend/joysticks.h"
#include "frontend/key_names.h"
#include "frontend/pump.h"
#include "frontend/settings.h"
#include "output/opengl.h"

// Filled afresh from the live ports whenever the configuration dialog opens.
InputPortCopy input_port1_copy;
InputPortCopy input_port2_copy;

// refuse() picks one with a mask of 7, so there must be exactly eight.
const std::array<std::string_view, 8> input_in_use_texts = {
    "retry", "another time", "no no no", "in use", ":(", "...", "ufffff", "i don't think"};

namespace {

// Both dialogs use these two ids; events are told apart by their dialog.
constexpr uint16_t ID_OK = 1;
constexpr uint16_t ID_CANCEL = 2;

// "Input Configuration".
constexpr uint16_t ID_PORT1_DEVICE = 100;
// A setup button's id must be its list's id plus one, because show_device reaches the button as
// list + 1. config_event also takes ids up to this one as port 1's.
constexpr uint16_t ID_PORT1_SETUP = 101;
constexpr uint16_t ID_PORT2_DEVICE = 102;
constexpr uint16_t ID_PORT2_SETUP = 103;

// "Controller Setup".
constexpr uint16_t ID_FIRST_KEY = 200;
// The ten buttons of each group take one id each, 200 to 209 for keys and 210 to 219 for joystick
// controls. An eleventh would run into the next range.
constexpr uint16_t ID_FIRST_CONTROL = 210;
constexpr uint16_t ID_JOYSTICK_LIST = 220;

// The joystick list offers the first four joysticks.
constexpr unsigned LISTED_JOYSTICKS = 4;
// The joystick_id of a port that has none.
constexpr uint8_t NO_JOYSTICK = 255;
constexpr double CAPTURE_POLL_MS = 150;
// Capture looks at the X, Y, Z and R axes only.
constexpr unsigned CAPTURED_AXES = 4;

// Rectangles are x, y, width and height: OK begins at 117 and is 50 wide, so Cancel begins at 167.
constexpr DialogControl config_controls[] = {
    {DialogControl::GROUP, 0, " Controllers ", {5, 5, 214, 50}},
    {DialogControl::LABEL, 0, "Controller Port &1:", {11, 19, 57, 8}},
    {DialogControl::LIST, ID_PORT1_DEVICE, "", {70, 17, 89, 12}},
    {DialogControl::BUTTON, ID_PORT1_SETUP, "Setup", {164, 16, 50, 14}},
    {DialogControl::LABEL, 0, "Controller Port &2:", {11, 35, 57, 8}},
    {DialogControl::LIST, ID_PORT2_DEVICE, "", {70, 33, 89, 12}},
    {DialogControl::BUTTON, ID_PORT2_SETUP, "Setup", {164, 32, 50, 14}},
    {DialogControl::DEFAULT_BUTTON, ID_OK, "OK", {117, 57, 50, 14}},
    {DialogControl::BUTTON, ID_CANCEL, "Cancel", {167, 57, 50, 14}},
};

constexpr DialogLayout config_layout{"Input Configuration",  224, 78,
                                     "Microsoft Sans Serif", 8,   config_controls};

// Label i stands beside binding i, so the order must be that of the codes in PadBindings.
constexpr std::string_view pad_labels[PAD_BUTTON_COUNT] = {"A",    "B",    "SELECT", "START",   "UP",
                                                           "DOWN", "LEFT", "RIGHT",  "TURBO A", "TURBO B"};

// Row 0 is at 31 and row 9 at 31 + 144 = 175. Its buttons are 14 high and end at 189, just above
// the joystick list at 194.
constexpr int row_y(int row) { return 31 + 16 * row; }

// Two groups of ten rows, a label and a binding button each.
constexpr auto setup_controls = [] {
    // Eight single controls, three groups before the loop and five controls after it, plus four in
    // each row: 48 with ten buttons. The size has to follow when a control is added; since this is
    // evaluated at compile time, writing past the end does not compile.
    std::array<DialogControl, 8 + 4 * PAD_BUTTON_COUNT> controls{};
    size_t next = 0;
    controls[next++] = {DialogControl::GROUP, 0, "Standard Pad", {7, 7, 262, 230}};
    controls[next++] = {DialogControl::GROUP, 0, "Keyboard", {16, 19, 118, 199}};
    controls[next++] = {DialogControl::GROUP, 0, "Joystick", {141, 19, 118, 199}};
    for (int row = 0; row < PAD_BUTTON_COUNT; ++row) {
        const auto id = static_cast<uint16_t>(row);
        controls[next++] = {DialogControl::LABEL, 0, pad_labels[row], {24, row_y(row) + 3, 50, 8}};
        controls[next++] = {DialogControl::BUTTON, uint16_t(ID_FIRST_KEY + id), "", {79, row_y(row), 50, 14}};
        controls[next++] = {DialogControl::LABEL, 0, pad_labels[row], {149, row_y(row) + 3, 50, 8}};
        controls[next++] = {
            DialogControl::BUTTON, uint16_t(ID_FIRST_CONTROL + id), "", {204, row_y(row), 50, 14}};
    }
    controls[next++] = {DialogControl::LABEL, 0, "Joystick", {147, 199, 50, 8}};
    controls[next++] = {DialogControl::OWNER_DRAWN_LIST, ID_JOYSTICK_LIST, "", {204, 194, 50, 14}};
    controls[next++] = {DialogControl::LABEL, 0, "Press ESC to erase the key", {7, 245, 150, 8}};
    controls[next++] = {DialogControl::DEFAULT_BUTTON, ID_OK, "OK", {167, 242, 50, 14}};
    controls[next++] = {DialogControl::BUTTON, ID_CANCEL, "Cancel", {219, 242, 50, 14}};
    return controls;
}();

constexpr DialogLayout setup_layout{"Controller Setup", 276, 263, "Microsoft Sans Serif", 8, setup_controls};

// The binding that "Controller Setup" is waiting for.
struct InputCapture {
    // 0 while the setup dialog is closed. Closing clears the whole struct, which also ends a
    // capture.
    DeskDialog dialog;
    uint8_t capturing;
    InputSource source;  // a key, or a joystick control
    uint8_t index;       // the PadButton being bound
    // Counts only while a joystick control is being captured.
    double next_poll_ms;
    InputPortCopy working;
    // Points to one of the two global port copies, where OK writes `working` back.
    InputPortCopy* source_copy;
};

// The loop in input_open_config_dialog runs until this is 0.
DeskDialog config_dialog;
InputCapture input_capture;

InputPortCopy& other_copy(const InputPortCopy& copy) {
    // Goes by the port number, not the address, because callers pass `working`, which is itself a
    // copy.
    return copy.port == 1 ? input_port2_copy : input_port1_copy;
}

ControllerPort& working() { return input_capture.working.controller; }

uint16_t capturing_button() {
    // The ids follow the button order: the joystick control of button 3 is 210 + 3 = 213.
    const uint16_t first = input_capture.source == INPUT_KEYBOARD ? ID_FIRST_KEY : ID_FIRST_CONTROL;
    return first + input_capture.index;
}

// A joystick can be bound when it answers and the other port does not use it.
bool joystick_usable(unsigned id) {
    // The cheap tests come first, so a joystick is read only when its id is on the list and free.
    return id < LISTED_JOYSTICKS && id != other_copy(input_capture.working).controller.joystick_id
           && desk_read_joystick(id).has_value();
}

void refuse() {
    // The capture goes on after a refusal, and the next key or control is tried in its turn.
    desk_dialog_set_text(input_capture.dialog, capturing_button(), input_in_use_texts[std::rand() & 7]);
}

void finish_capture(std::string_view text) {
    // The text must be set before the index is cleared, as capturing_button works out the id from
    // it.
    desk_dialog_set_text(input_capture.dialog, capturing_button(), text);
    input_capture.capturing = 0;
    input_capture.index = 0;
}

// --- Controller Setup --------------------------------------------------------------------------------

void show_bindings() {
    const DeskDialog dialog = input_capture.dialog;
    for (uint16_t i = 0; i < PAD_BUTTON_COUNT; ++i) {
        desk_dialog_set_text(dialog, ID_FIRST_KEY + i, input_key_name_from_code(working().keyboard_codes[i]));
        desk_dialog_set_text(dialog, ID_FIRST_CONTROL + i,
                             input_code_to_name(working().joystick_codes[i], input_joystick_controls));
    }
    std::vector<std::string> devices;
    for (unsigned id = 0; id < LISTED_JOYSTICKS; ++id) devices.push_back("Device " + std::to_string(id));
    desk_dialog_set_items(dialog, ID_JOYSTICK_LIST, devices);
    // The list needs an entry to select, so a port without a joystick gets device 0 in the working
    // copy, and OK carries that back.
    if (working().joystick_id == NO_JOYSTICK) working().joystick_id = 0;
    // An id beyond the list keeps its joystick until the user picks another.
    desk_dialog_select(dialog, ID_JOYSTICK_LIST,
                       working().joystick_id < LISTED_JOYSTICKS ? working().joystick_id : -1);
}

void open_setup_dialog(InputPortCopy& copy) {
    // Only one setup dialog is open at a time; opening another drops the unconfirmed edits of the
    // first.
    if (input_capture.dialog) desk_dialog_close(input_capture.dialog);
    // Clears what an earlier capture left. The handle is stored after this, or it would be wiped.
    input_capture = {};
    input_capture.working = copy;
    input_capture.source_copy = &copy;
    input_capture.dialog = desk_dialog_open(setup_layout, config_dialog, false);
    // When the dialog cannot be opened its handle stays 0, and the configuration dialog carries on
    // alone.
    if (!input_capture.dialog) return;
    desk_dialog_set_title(input_capture.dialog, "Controller " + std::to_string(copy.port) + " setup");
    show_bindings();
}

void close_setup_dialog(bool confirmed) {
    // Must come before the struct is cleared, which also drops source_copy.
    if (confirmed) *input_capture.source_copy = input_capture.working;
    desk_dialog_close(input_capture.dialog);
    input_capture = {};
}

void start_capture(InputSource source, uint8_t index) {
    // One capture runs at a time. A click on another button only puts the focus back on the one
    // that is waiting.
    if (input_capture.capturing) {
        desk_dialog_focus(input_capture.dialog, capturing_button());
        return;
    }
    // A joystick that does not answer, or that the other port uses, starts no capture.
    if (source == INPUT_JOYSTICK && !joystick_usable(working().joystick_id)) return;
    input_capture.capturing = 1;
    // Source and index are set before capturing_button is used below, which reads both.
    input_capture.source = source;
    input_capture.index = index;
    // The first look at the joystick comes 150 ms after the click.
    input_capture.next_poll_ms = timer_now_ms() + CAPTURE_POLL_MS;
    desk_dialog_set_text(input_capture.dialog, capturing_button(), "press a key");
    desk_dialog_focus(input_capture.dialog, capturing_button());
}

// A key is refused when another button of either port has it; the same button of the other port may.
void capture_key(uint16_t key) {
    PadBindings& codes = working().keyboard_codes;
    if (key == vk::ESCAPE) {
        // An erased binding is 0 and skips the duplicate test, so several buttons can be without a
        // key.
        codes[input_capture.index] = 0;
    } else {
        // The other port's copy is compared, not the live port, so bindings confirmed earlier in
        // this dialog count already.
        const PadBindings& other = other_copy(input_capture.working).controller.keyboard_codes;
        for (uint8_t i = 0; i < PAD_BUTTON_COUNT; ++i) {
            // If port 2 has a key on A, port 1 may put it on A as well, but not on B.
            if (i != input_capture.index && (codes[i] == key || other[i] == key)) {
                refuse();
                return;
            }
        }
        codes[input_capture.index] = key;
    }
    finish_capture(input_key_name_from_code(codes[input_capture.index]));
}

// The pressed button, or else the first of X, Y, Z and R that is off its centre; 0 for none.
int32_t moved_control(const JoystickReading& reading) {
    // The lowest set bit wins: buttons 0b0110 give JOYSTICK_BUTTON_CODE + 1. The test for 0
    // matters, since with no bit set the count would be the full width of the number.
    if (reading.buttons) return JOYSTICK_BUTTON_CODE + std::countr_zero(reading.buttons);
    for (unsigned axis = 0; axis < CAPTURED_AXES; ++axis) {
        // Any reading other than the exact centre counts as moved.
        if (reading.axes[axis] != JOYSTICK_CENTRE) return input_joystick_axis_code(axis, reading.axes[axis]);
    }
    return 0;
}

void poll_captured_joystick() {
    const unsigned id = working().joystick_id;
    // Checked again at each poll because the list can change the joystick while a capture is
    // waiting. The early returns here leave the capture running, so the next poll tries again.
    if (id == other_copy(input_capture.working).controller.joystick_id) return;
    const auto reading = desk_read_joystick(id);
    if (!reading) return;
    const int32_t code = moved_control(*reading);
    if (code == 0) return;
    PadBindings& codes = working().joystick_codes;
    for (uint8_t i = 0; i < PAD_BUTTON_COUNT; ++i) {
        // Only this port's codes are compared, as the two ports cannot bind the same joystick.
        if (i != input_capture.index && codes[i] == code) {
            refuse();
            return;
        }
    }
    codes[input_capture.index] = code;
    finish_capture(input_code_to_name(code, input_joystick_controls));
}

void setup_event(const DeskEvent& event) {
    if (event.kind == DESK_KEY_DOWN) {
        // A running capture takes keys before the dialog does, so Return can be bound and Escape
        // erases instead of closing. While a joystick control is awaited, keys other than Escape
        // are ignored.
        if (input_capture.capturing) {
            if (input_capture.source == INPUT_KEYBOARD) {
                capture_key(event.code);
            } else if (event.code == vk::ESCAPE) {
                working().joystick_codes[input_capture.index] = 0;
                finish_capture("NULL");
            }
        } else if (event.code == vk::RETURN || event.code == vk::ESCAPE) {
            close_setup_dialog(event.code == vk::RETURN);
        }
        return;
    }
    if (event.kind != DESK_CONTROL) return;
    // Closing the window counts as Cancel.
    if (event.notice == NOTICE_DIALOG_CLOSED) return close_setup_dialog(false);
    if (event.code == ID_JOYSTICK_LIST) {
        // A negative value means that nothing is selected, and the joystick stays as it was.
        if (event.notice == NOTICE_SELECTION_CHANGED && event.value >= 0) {
            working().joystick_id = static_cast<uint8_t>(event.value);
        }
        return;
    }
    if (event.notice != NOTICE_CLICKED) return;
    if (event.code == ID_OK || event.code == ID_CANCEL) return close_setup_dialog(event.code == ID_OK);
    if (event.code >= ID_FIRST_KEY && event.code < ID_FIRST_KEY + PAD_BUTTON_COUNT) {
        start_capture(INPUT_KEYBOARD, static_cast<uint8_t>(event.code - ID_FIRST_KEY));
    } else if (event.code >= ID_FIRST_CONTROL && event.code < ID_FIRST_CONTROL + PAD_BUTTON_COUNT) {
        start_capture(INPUT_JOYSTICK, static_cast<uint8_t>(event.code - ID_FIRST_CONTROL));
    }
}

// --- Input Configuration -----------------------------------------------------------------------------

void show_device(uint16_t list, const InputPortCopy& copy) {
    const PortDevice device = copy.controller.device;
    // The device's number is its place in the list; a device beyond the Zapper selects nothing.
    desk_dialog_select(config_dialog, list, device <= PORT_ZAPPER ? device : -1);
    // list + 1 is the Setup button of the same port, and only a standard pad has bindings to set
    // up.
    desk_dialog_enable(config_dialog, list + 1, device == PORT_STANDARD_PAD);
}

void accept_configuration() {
    if ((input_port1_copy.controller.device == PORT_ZAPPER
         || input_port2_copy.controller.device == PORT_ZAPPER)
        && gl_output.cube) {
        // Has to happen while the live ports are still the old ones, because the toggle refuses
        // once a port has a Zapper.
        gui_cmd_toggle_cube();
    }
    // The comparison needs the old devices, so it comes before the live ports are overwritten.
    input_port1_copy.controller.device_changed = input_port1_copy.controller.device != port1.device;
    input_port2_copy.controller.device_changed = input_port2_copy.controller.device != port2.device;
    port1 = input_port1_copy.controller;
    port2 = input_port2_copy.controller;
    gui_refresh_ui();
    settings_save_input_file();
    // Runs after both ports have been replaced, so that it sets up the new devices.
    port_setup();
    // Closed and opened again because the ports may now name other joysticks.
    input_joysticks_close();
    input_joysticks_init();
}

void close_config_dialog(bool confirmed) {
    // A setup dialog still open is cancelled first, even on OK; its edits count only after its own
    // OK.
    if (input_capture.dialog) close_setup_dialog(false);
    desk_dialog_close(config_dialog);
    // Ends the event loop, before the accepted copies are carried over.
    config_dialog = 0;
    if (confirmed) accept_configuration();
}

void config_event(const DeskEvent& event) {
    if (event.kind == DESK_KEY_DOWN) {
        if (event.code == vk::RETURN || event.code == vk::ESCAPE)
            close_config_dialog(event.code == vk::RETURN);
        return;
    }
    if (event.kind != DESK_CONTROL) return;
    if (event.notice == NOTICE_DIALOG_CLOSED) return close_config_dialog(false);
    // Ids 100 and 101 belong to port 1, 102 and 103 to port 2. OK and Cancel fall on port 1 too,
    // but do not use the copy.
    InputPortCopy& copy = event.code <= ID_PORT1_SETUP ? input_port1_copy : input_port2_copy;
    switch (event.code) {
        case ID_PORT1_DEVICE:
        case ID_PORT2_DEVICE:
            // The value is checked before the cast, so that only the three listed devices can be
            // stored.
            if (event.notice == NOTICE_SELECTION_CHANGED && event.value >= 0 && event.value <= PORT_ZAPPER) {
                copy.controller.device = static_cast<PortDevice>(event.value);
                show_device(event.code, copy);
            }
            return;
        case ID_PORT1_SETUP:
        case ID_PORT2_SETUP:
            if (event.notice == NOTICE_CLICKED) open_setup_dialog(copy);
            return;
        case ID_OK:
        case ID_CANCEL:
            if (event.notice == NOTICE_CLICKED) close_config_dialog(event.code == ID_OK);
            return;
        default: return;
    }
}

// Waits for the next event, running the joystick capture's poll on time.
std::optional<DeskEvent> next_dialog_event() {
    constexpr unsigned IDLE_WAIT_MS = 50;
    const bool polling = input_capture.capturing && input_capture.source == INPUT_JOYSTICK;
    unsigned wait = IDLE_WAIT_MS;
    if (polling) {
        const double left = input_capture.next_poll_ms - timer_now_ms();
        // Rounds up so that the wait does not end just short of the poll: 12.7 ms left waits 13. A
        // poll already due does not wait.
        wait = left > 0 ? static_cast<unsigned>(left) + 1 : 0;
    }
    std::optional<DeskEvent> event = desk_next_event(wait);
    // The clock is looked at whether or not an event came, so a stream of events cannot hold the
    // poll back. The poll runs before the event is handled.
    if (polling && input_capture.capturing && timer_now_ms() >= input_capture.next_poll_ms) {
        input_capture.next_poll_ms = timer_now_ms() + CAPTURE_POLL_MS;
        poll_captured_joystick();
    }
    return event;
}

}  // namespace

void input_open_config_dialog() {
    input_port1_copy = {1, port1};
    input_port2_copy = {2, port2};
    gui_refresh_ui();
    machine_set_paused(true);
    config_dialog = desk_dialog_open(config_layout, 0, true);
    if (config_dialog) {
        // In the order of PortDevice, because the selected place is cast straight to it.
        static const std::vector<std::string> devices = {"Disabled", "Standard Pad", "Zapper"};
        desk_dialog_set_items(config_dialog, ID_PORT1_DEVICE, devices);
        desk_dialog_set_items(config_dialog, ID_PORT2_DEVICE, devices);
        show_device(ID_PORT1_DEVICE, input_port1_copy);
        show_device(ID_PORT2_DEVICE, input_port2_copy);
    }
    while (config_dialog) {
        const std::optional<DeskEvent> event = next_dialog_event();
        // The wait ran out without an event; going round again keeps the joystick poll on time.
        if (!event) continue;
        if (event->dialog == config_dialog) {
            config_event(*event);
        } else if (event->dialog != 0 && event->dialog == input_capture.dialog) {
            // Events of the main frame carry dialog 0, and so does input_capture when no setup
            // dialog is open. Without the test for 0 they would end up here.
            setup_event(*event);
        } else if (event->dialog == 0 && (event->kind == DESK_REPAINT || event->kind == DESK_CLOSE)) {
            // The main frame waits behind the dialog, but still repaints, and a close request ends both.
            if (event->kind == DESK_CLOSE) close_config_dialog(false);
            gui_main_window_proc(*event);
        }
    }
    // Also reached when the dialog could not be opened, as the loop is then skipped.
    machine_set_paused(false);
}

DeskItemLook input_dialog_item_look(DeskDialog dialog, uint16_t control, int item, bool highlighted) {
    if (dialog != input_capture.dialog || control != ID_JOYSTICK_LIST || item < 0) return {};
    // Reads the joystick at each drawing. A grey entry can still be selected, but start_capture
    // then refuses to bind its controls.
    const bool usable = joystick_usable(static_cast<unsigned>(item));
    return {"Device " + std::to_string(item), highlighted ? DeskColour{0, 0, 255} : DeskColour{255, 255, 255},
            usable ? DeskColour{0, 0, 0} : DeskColour{200, 200, 200}};
}
