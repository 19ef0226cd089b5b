/*
 * Compares each fresh joystick reading with the state kept in the port's record and passes one
 * difference on to the stored key-event function. Until the setup has stored a name and a
 * function, polling reports nothing. A device that fails to answer drops out of polling until a
 * later probe finds it again.
 */
#include "frontend/joysticks.h"

#include <bit>
#include <cstdlib>

#include "frontend/key_names.h"
#include "platform/platform.h"

JoystickDevice joystick_port1;
JoystickDevice joystick_port2;

namespace {

// Counting starts at 0 for port 1, which acts on calls 3, 6, 9, and at 1 for port 2, which acts on
// its calls 2, 5, 8.
constexpr uint8_t POLLS_PER_ACT = 3;
constexpr uint8_t RECONNECT_POLLS = 100;
constexpr std::string_view NO_JOYSTICK = "NULL";

void probe(JoystickDevice& device) {
    device.present = 0;
    // "NULL" must not reach the lookup, which would turn it into device id 255.
    if (device.name.empty() || device.name == NO_JOYSTICK) return;
    device.device_id = static_cast<uint32_t>(input_name_to_code(device.name, input_joystick_ids));
    device.present = desk_read_joystick(device.device_id).has_value();
}

void set_up(JoystickDevice& device, const ControllerPort& port, PortKeyFunction event, uint8_t divider) {
    device = {};
    device.name = input_code_to_name(port.joystick_id, input_joystick_ids);
    device.poll_divider = divider;
    // Staggered, so that two absent joysticks are not looked for in the same frame.
    device.reconnect_counter = static_cast<uint8_t>(std::rand() % 110);
    device.event = event;
    probe(device);
}

void report(const JoystickDevice& device, ButtonState state, int32_t code, ControllerPort& port) {
    if (device.event) device.event(state, code, INPUT_JOYSTICK, port);
}

}  // namespace

void input_joysticks_init() {
    set_up(joystick_port1, port1, port1_key_event, 0);
    // Port 2's joystick is asked on other frames than port 1's.
    set_up(joystick_port2, port2, port2_key_event, 1);
}

void input_joysticks_close() {}

void input_joystick_poll(JoystickDevice& device, ControllerPort& port) {
    if (++device.poll_divider < POLLS_PER_ACT) return;
    device.poll_divider = 0;

    if (!device.present) {
        if (device.reconnect_counter == RECONNECT_POLLS - 1) {
            device.reconnect_counter = 0;
            probe(device);
        } else {
            ++device.reconnect_counter;
        }
        return;
    }

    const auto reading = desk_read_joystick(device.device_id);
    if (!reading) {
        // The last buttons and axes stay as they were, so a button let go while the device was
        // away is reported as released once it answers again.
        device.present = 0;
        return;
    }
    if (const uint32_t changed = reading->buttons ^ device.last_buttons) {
        // Isolates the lowest changed bit. From 0b0001 to 0b0110, changed is 0b0111: button 0 is
        // released now, and button 1, still differing from last_buttons, is pressed at the next
        // acting poll.
        const uint32_t bit = changed & -changed;
        device.last_buttons ^= bit;
        const bool pressed = reading->buttons & bit;
        report(device, pressed ? BUTTON_PRESSED : BUTTON_RELEASED,
               JOYSTICK_BUTTON_CODE + std::countr_zero(bit), port);
        return;
    }
    for (unsigned axis = 0; axis < JOYSTICK_AXIS_COUNT; ++axis) {
        // Needed after the update below, as a centred position no longer tells the half: axis 1
        // back from 0x2000 releases code 3.
        const uint32_t old_position = device.last_axes[axis];
        const uint32_t position = reading->axes[axis];
        if (position == old_position) continue;
        device.last_axes[axis] = position;
        // Back at the centre releases the half it came from; anywhere else presses the half it is in.
        if (position == JOYSTICK_CENTRE) {
            report(device, BUTTON_RELEASED, input_joystick_axis_code(axis, old_position), port);
        } else {
            report(device, BUTTON_PRESSED, input_joystick_axis_code(axis, position), port);
        }
        return;
    }
}
