#pragma once

// The two input dialogs: "Input Configuration" chooses what each controller port holds, and "Controller
// Setup" binds a pad's ten buttons to keys and joystick controls, captured live. Nothing reaches the
// ports before the first dialog is confirmed.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/ports.h"
#include "platform/platform.h"

// A port as the dialogs are changing it.
struct InputPortCopy {
    uint8_t port;  // 1 or 2
    ControllerPort controller;
};

// The working copies of both ports while "Input Configuration" is open.
extern InputPortCopy input_port1_copy;
extern InputPortCopy input_port2_copy;

// What a capture that is refused shows, one picked at random.
extern const std::array<std::string_view, 8> input_in_use_texts;

// Opens "Input Configuration" over the main frame, with the machine paused, and returns once it closes.
void input_open_config_dialog();

// The look of an item of the joystick list of "Controller Setup" ("Device 0".."Device 3"): grey for a
// joystick that does not answer or that the other port uses.
[[nodiscard]] DeskItemLook input_dialog_item_look(DeskDialog dialog, uint16_t control, int item,
                                                  bool highlighted);
