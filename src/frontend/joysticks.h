#pragma once

// The joysticks of the two controller ports. Each change of a joystick's state becomes a press or a release
// of a code, handed to its port's key-event function as a key of the keyboard would be: axis n (0 X, 1 Y,
// 2 Z, 3 R, 4 U, 5 V) gives 2n + 1 in its low half and 2n + 2 in its high half, button b gives 0x400 + b.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/ports.h"

constexpr int32_t JOYSTICK_BUTTON_CODE = 0x400;
constexpr unsigned JOYSTICK_AXIS_COUNT = 6;
// Where an axis rests, and where it reports being inside its dead zone.
constexpr uint32_t JOYSTICK_CENTRE = 0x7FFF;

// The code of axis n's half that `position` lies in.
constexpr int32_t input_joystick_axis_code(unsigned axis, uint32_t position) {
    return static_cast<int32_t>(2 * axis + (position < 0x8000 ? 1 : 2));
}

struct JoystickDevice {
    std::string_view name;  // "NULL" or "JOYSTICKID1".."JOYSTICKID15"
    uint32_t device_id;
    uint8_t present;
    uint8_t reconnect_counter;  // acting polls since the absent joystick was last looked for
    uint8_t poll_divider;       // a poll acts on every third call
    std::array<uint32_t, JOYSTICK_AXIS_COUNT> last_axes;
    uint32_t last_buttons;
    PortKeyFunction event;  // the port's, as it was when the records were set up
};

extern JoystickDevice joystick_port1;
extern JoystickDevice joystick_port2;

// Sets up both records from the ports' joystick ids and key-event functions.
void input_joysticks_init();
void input_joysticks_close();

// Reports at most one change, buttons before axes, on every third call. An absent joystick is looked for
// again every hundred acting polls.
void input_joystick_poll(JoystickDevice& device, ControllerPort& port);
