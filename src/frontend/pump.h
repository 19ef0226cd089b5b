#pragma once

// The message and input pump. The windows and the machine share one thread: between two frames the pump
// takes what the user did, hands keys to the controller ports and the rest to the accelerators and the
// main frame, polls the joysticks and advances the turbo buttons.

#include <cstdint>

#include "platform/platform.h"

// The mouse over the video window, for the Zapper and the Cube.
struct MouseState {
    int32_t x, y;  // in the video window's client area
    uint8_t left;
    uint8_t right;
};

extern MouseState gui_mouse;

// What the main frame and the video window make of an event that is not play input: a menu command, a
// close request, a repaint, the start and end of a menu or a move, the toolbar's controls.
void gui_main_window_proc(const DeskEvent& event);
