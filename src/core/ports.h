#pragma once

// The two controller ports, as the console sees them.

#include <array>
#include <cstdint>

#include "core/host.h"
#include "core/ppu.h"

enum PortDevice : uint8_t { PORT_DISABLED, PORT_STANDARD_PAD, PORT_ZAPPER };

// The byte that a pad answers with.
enum ButtonState : uint8_t { BUTTON_RELEASED = 0x40, BUTTON_PRESSED = 0x41 };

enum PadButton : uint8_t {
    PAD_A,
    PAD_B,
    PAD_SELECT,
    PAD_START,
    PAD_UP,
    PAD_DOWN,
    PAD_LEFT,
    PAD_RIGHT,
    PAD_TURBO_A,
    PAD_TURBO_B,
    PAD_BUTTON_COUNT,
};

enum InputSource : uint8_t { INPUT_KEYBOARD, INPUT_JOYSTICK };

struct TurboButton {
    uint8_t active;
    uint8_t rate;  // in frames
    uint8_t counter;
};

// A key or joystick code for each PadButton; 0 is none.
using PadBindings = std::array<int32_t, PAD_BUTTON_COUNT>;

struct ControllerPort {
    PortDevice device;
    uint8_t joystick_id;     // 0..14, or 255 for none
    uint8_t device_changed;  // has port_setup clear the turbo buttons
    uint8_t read_index;
    std::array<ButtonState, 24> buttons;  // in reading order: the eight buttons, then a tail of ones
    PadBindings keyboard_codes;
    PadBindings joystick_codes;
    TurboButton turbo_a;
    TurboButton turbo_b;
    uint8_t zapper;
};

using PortReadFunction = uint8_t (*)(const ScreenRows& screen, ControllerPort& port);

// Returns 1 when the port has nothing bound to the code.
using PortKeyFunction = int (*)(ButtonState state, int32_t code, InputSource source, ControllerPort& port);

extern ControllerPort port1;
extern ControllerPort port2;
extern PortReadFunction port1_read;
extern PortReadFunction port2_read;
extern PortKeyFunction port1_key_event;  // null unless the port holds a pad
extern PortKeyFunction port2_key_event;
extern uint8_t port_strobe;

// Fills the slots by each port's device and releases all buttons.
void port_setup();
void port_set_turbo_rate();

// What a Zapper aimed so answers: 0x10 while the trigger is pulled, 0x08 while it sees no light.
[[nodiscard]] uint8_t port_zapper_bits(const ScreenRows& screen, const ZapperAim& aim);

// The write to $4016.
void port_strobe_write(uint8_t value);
