#include "frontend/pump.h"

#include <algorithm>

#include "core/host.h"
#include "core/machine.h"
#include "core/ports.h"
#include "core/timing.h"
#include "frontend/commands.h"
#include "frontend/gui.h"
#include "frontend/joysticks.h"
#include "frontend/key_names.h"
#include "frontend/menu.h"
#include "frontend/toolbar_panels.h"
#include "output/opengl.h"
#include "output/video.h"
#include "state/timeline.h"

MouseState gui_mouse;

namespace {

constexpr unsigned PAUSED_WAIT_MS = 3;
// A drag turns the Cube by one degree for every three pixels.
constexpr float CUBE_PIXELS_PER_DEGREE = 3;

// Keyboard play goes to port 1's pad, and to port 2's when port 1 has no use for the key.
void send_key(ButtonState state, uint16_t code) {
    if (port1_key_event && port1_key_event(state, code, INPUT_KEYBOARD, port1) == 0) return;
    if (port2_key_event) port2_key_event(state, code, INPUT_KEYBOARD, port2);
}

// Returns whether the key is the front end's own.
bool front_end_key_down(uint16_t code) {
    switch (code) {
        case vk::SHIFT: pace_fast_forward_on(); return true;
        // Holding Ctrl browses the timeline; Left and Right then step through the snapshots.
        case vk::CONTROL: gui_timeline_hold(timeline.browsing); return true;
        case vk::ESCAPE:
            if (video_settings.fullscreen == 1) gui_toggle_fullscreen();
            return true;
        case vk::LEFT:
        case vk::RIGHT: {
            if (!timeline.browsing) return false;
            const int position = desk_trackbar_position();
            if (code == vk::LEFT && position > 0) gui_timeline_preview(position - 1);
            if (code == vk::RIGHT && position < static_cast<int>(TIMELINE_RING_SIZE) - 1) {
                gui_timeline_preview(position + 1);
            }
            return true;
        }
        default: return false;
    }
}

bool front_end_key_up(uint16_t code) {
    switch (code) {
        case vk::SHIFT: pace_fast_forward_off(); return true;
        case vk::CONTROL: gui_timeline_let_go(timeline.browsing); return true;
        default: return false;
    }
}

void mouse_move(const DeskEvent& event) {
    if (event.in_video_child) {
        gui_mouse.x = event.x;
        gui_mouse.y = event.y;
    }
    if (gui_mouse.left && gl_output.cube) {
        gl_output.cube_angle_x = (gui_mouse.y + gl_output.drag_origin_y) / CUBE_PIXELS_PER_DEGREE;
        gl_output.cube_angle_y = (gui_mouse.x - gl_output.drag_origin_x) / CUBE_PIXELS_PER_DEGREE;
    }
}

void mouse_button(const DeskEvent& event) {
    if (event.code == 1) {
        gui_mouse.right = event.pressed;
        return;
    }
    gui_mouse.left = event.pressed;
    if (event.pressed) {
        // A drag goes on from the Cube's present angles, from wherever the pointer was last seen.
        gl_output.drag_origin_x = gui_mouse.x - CUBE_PIXELS_PER_DEGREE * gl_output.cube_angle_y;
        gl_output.drag_origin_y = CUBE_PIXELS_PER_DEGREE * gl_output.cube_angle_x - gui_mouse.y;
    }
}

// Play input first; then every event also goes to the accelerators, or else to the window.
void handle(const DeskEvent& event, bool& special_key) {
    switch (event.kind) {
        case DESK_KEY_DOWN:
            if (front_end_key_down(event.code)) {
                special_key = true;
            } else if (!special_key) {
                send_key(BUTTON_PRESSED, event.code);
            }
            break;
        case DESK_KEY_UP:
            // A release always reaches the ports, or a button pressed before Shift or Ctrl would stick.
            if (front_end_key_up(event.code)) {
                special_key = true;
            } else {
                send_key(BUTTON_RELEASED, event.code);
            }
            break;
        case DESK_MOUSE_MOVE: mouse_move(event); break;
        case DESK_MOUSE_BUTTON: mouse_button(event); break;
        default: break;
    }
    if (const std::optional<uint16_t> command = gui_translate_accelerator(event)) {
        gui_run_command(*command);
    } else {
        gui_main_window_proc(event);
    }
}

// A held turbo button is down for one frame in every rate + 1.
void advance_turbo(TurboButton& turbo, ButtonState& button) {
    if (!turbo.active) return;
    ++turbo.counter;
    if (turbo.counter == turbo.rate) {
        button = BUTTON_PRESSED;
    } else if (turbo.counter > turbo.rate) {
        button = BUTTON_RELEASED;
        turbo.counter = 0;
    }
}

}  // namespace

void gui_pump_events() {
    bool special_key = false;
    for (;;) {
        std::optional<DeskEvent> event = desk_next_event();
        if (!event) {
            // A close request ends the wait: the main loop quits at once.
            if (!machine_paused || machine_quit_request) break;
            event = desk_next_event(PAUSED_WAIT_MS);
            if (!event) continue;
        }
        // A dialog's events belong to the dialog's own loop, which has ended.
        if (event->dialog != 0) continue;
        handle(*event, special_key);
    }

    input_joystick_poll(joystick_port1, port1);
    if (port1.joystick_id != port2.joystick_id) input_joystick_poll(joystick_port2, port2);

    advance_turbo(port1.turbo_a, port1.buttons[PAD_A]);
    advance_turbo(port1.turbo_b, port1.buttons[PAD_B]);
    advance_turbo(port2.turbo_a, port2.buttons[PAD_A]);
    advance_turbo(port2.turbo_b, port2.buttons[PAD_B]);
}

void gui_main_window_proc(const DeskEvent& event) {
    switch (event.kind) {
        case DESK_MENU_COMMAND: gui_run_command(event.code); return;
        case DESK_CLOSE: machine_quit_request = 1; return;
        case DESK_REPAINT: video_draw_frame(); return;
        case DESK_MODAL_BEGIN: machine_set_paused(true); return;
        case DESK_MODAL_END:
            machine_set_paused(false);
            desk_focus_video();
            return;
        case DESK_CONTROL: gui_toolbar_event(event); return;
        default: return;
    }
}

// Where the mouse points, in pixels of the screen: the window's pixels less the picture's offset, at the
// window's scale, past the hidden borders; the NTSC filter's picture starts one pixel to the left.
ZapperAim gui_zapper_aim() {
    double x = gui_mouse.x;
    double y = gui_mouse.y;
    if (video_settings.renderer != RENDERER_SOFTWARE) {
        x -= gl_output.quad_x0;
        y -= gl_output.quad_y0;
    }
    const auto to_pixel = [](double position, float factor) {
        // Without a picture, or far outside it, the aim is off the screen.
        if (!(factor > 0)) return -1;
        return static_cast<int>(std::clamp(position / factor, -1024.0, 1024.0));
    };
    int column = to_pixel(x, video_settings.zapper_x_factor);
    int row = to_pixel(y, video_settings.zapper_y_factor);
    const int ntsc_shift = video_settings.filter == FILTER_NTSC ? 1 : 0;
    if (overscan.enabled) {
        column += overscan.left + ntsc_shift;
        row += overscan.top;
    } else {
        column -= ntsc_shift;
    }
    return {column, row, gui_mouse.left != 0, gui_mouse.right != 0};
}
