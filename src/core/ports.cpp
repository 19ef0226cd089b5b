/*
 * Answers the reads of the two controller ports and turns key events into the button bytes that
 * pad reads return. port_setup chooses a read function and a key handler for each port by its
 * device. Pad key events write into `buttons`, and reads step `read_index` through them until the
 * strobe, shared by both ports, rewinds it. A Zapper read instead works out its answer anew from
 * the aim and the picture drawn so far.
 */
#include "core/ports.h"

#include <algorithm>

#include "core/apu.h"
#include "core/host.h"
#include "core/timing.h"

ControllerPort port1;
ControllerPort port2;
PortReadFunction port1_read;
PortReadFunction port2_read;
PortKeyFunction port1_key_event;
PortKeyFunction port2_key_event;
uint8_t port_strobe;

namespace {

uint8_t port_unconnected_read(const ScreenRows& /*screen*/, ControllerPort& /*port*/) { return 0x80; }

// --- The standard pad ------------------------------------------------------------------------------------

// The last entry repeats for ever, as the pad's shift register goes on shifting in ones.
uint8_t shift_out(ControllerPort& port) {
    const uint8_t value = port.buttons[port.read_index];
    if (!port_strobe && port.read_index + 1U < port.buttons.size()) ++port.read_index;
    return value;
}

uint8_t port_pad_read(const ScreenRows& /*screen*/, ControllerPort& port) {
    // The repeated read shifts the register once more, so the program loses one button.
    if (apu_dmc_repeats_read()) shift_out(port);
    return shift_out(port);
}

TurboButton& turbo_of(ControllerPort& port, int button) {
    return button == PAD_A ? port.turbo_a : port.turbo_b;
}

void toggle_turbo(ControllerPort& port, int button) {
    TurboButton& turbo = turbo_of(port, button);
    turbo.active ^= 1;
    if (turbo.active) return;
    turbo.counter = 0;
    // Key events leave the button alone while its turbo is on, so a press left here would stick.
    port.buttons[button] = BUTTON_RELEASED;
}

int port_pad_key_event(ButtonState state, int32_t code, InputSource source, ControllerPort& port) {
    const PadBindings& codes = source == INPUT_KEYBOARD ? port.keyboard_codes : port.joystick_codes;
    // A code bound twice goes to the first button in PadButton order; one not found gives
    // PAD_BUTTON_COUNT.
    const auto button = static_cast<int>(std::find(codes.begin(), codes.end(), code) - codes.begin());
    if (button == PAD_BUTTON_COUNT) return 1;

    const bool pressed = state == BUTTON_PRESSED;
    if (button >= PAD_TURBO_A) {
        // Turbo keys act on the press alone; their release changes nothing.
        if (pressed) toggle_turbo(port, button - PAD_TURBO_A);
    } else if (button > PAD_B || !turbo_of(port, button).active) {
        port.buttons[button] = state;
        // The cross rocks: it cannot be down in two opposite directions.
        if (pressed && button >= PAD_UP) port.buttons[button ^ 1] = BUTTON_RELEASED;
    }
    return 0;
}

// --- The Zapper ------------------------------------------------------------------------------------------

constexpr uint8_t ZAPPER_DARK = 0x08;
constexpr uint8_t ZAPPER_TRIGGER = 0x10;
constexpr int ZAPPER_RADIUS = 8;
constexpr int ZAPPER_AFTERGLOW_LINES = 17;
constexpr int ZAPPER_BRIGHT_PIXELS = 64;

// The photodiode sees a small square of the picture, and of that only what the beam has just drawn.
bool sees_light(const ScreenRows& screen, const ZapperAim& aim) {
    // Brings `visible_line` and the pixels up to this moment, before either is looked at.
    ppu_catch_up();
    const bool on_screen =
        aim.column > 0 && aim.column < SCREEN_WIDTH && aim.row > 0 && aim.row < SCREEN_HEIGHT;
    if (aim.turned_away || !on_screen || !ppu_is_rendering() || ppu.line <= machine_timing.vblank_lines) {
        return false;
    }
    const int top = std::max({aim.row - ZAPPER_RADIUS, ppu.visible_line - ZAPPER_AFTERGLOW_LINES, 0});
    const int bottom = std::min<int>(aim.row + ZAPPER_RADIUS, ppu.visible_line);
    const int left = std::max(aim.column - ZAPPER_RADIUS, 0);
    const int right = std::min(aim.column + ZAPPER_RADIUS, SCREEN_WIDTH);
    std::ptrdiff_t bright = 0;
    for (int row = top; row < bottom; ++row) {
        bright += std::count_if(screen[row] + left, screen[row] + right, palette_is_bright);
    }
    // Away from the edges the square is 16 pixels wide, so four fully bright rows are enough.
    return bright >= ZAPPER_BRIGHT_PIXELS;
}

uint8_t port_zapper_read(const ScreenRows& screen, ControllerPort& port) {
    return port.zapper = port_zapper_bits(screen, gui_zapper_aim());
}

void set_up(ControllerPort& port, PortReadFunction& read, PortKeyFunction& key_event) {
    switch (port.device) {
        case PORT_STANDARD_PAD: read = port_pad_read; break;
        case PORT_ZAPPER: read = port_zapper_read; break;
        default: read = port_unconnected_read;
    }
    key_event = port.device == PORT_STANDARD_PAD ? port_pad_key_event : nullptr;

    // Turbo outlasts a set-up that keeps the same device.
    if (port.device_changed) port.turbo_a = port.turbo_b = {};
    port.device_changed = port.read_index = port.zapper = 0;
    // Entries 8 to 23 stay pressed as the tail of ones; only the first eight are released.
    port.buttons.fill(BUTTON_PRESSED);
    std::fill_n(port.buttons.begin(), PAD_RIGHT + 1, BUTTON_RELEASED);
}

}  // namespace

uint8_t port_zapper_bits(const ScreenRows& screen, const ZapperAim& aim) {
    return (aim.trigger ? ZAPPER_TRIGGER : 0) | (sees_light(screen, aim) ? 0 : ZAPPER_DARK);
}

void port_setup() {
    set_up(port1, port1_read, port1_key_event);
    set_up(port2, port2_read, port2_key_event);
    port_strobe = 0;
    // Must follow set_up, which may have zeroed the rates.
    port_set_turbo_rate();
}

void port_set_turbo_rate() {
    // The fraction is dropped: 50 frames a second give 2.5, hence 2.
    const auto rate = static_cast<uint8_t>(0.05 * pace.fps);
    port1.turbo_a.rate = port1.turbo_b.rate = port2.turbo_a.rate = port2.turbo_b.rate = rate;
}

void port_strobe_write(uint8_t value) {
    port_strobe = value & 1;
    // While the strobe stays high the index cannot advance, so a pad keeps answering with button
    // A.
    if (port_strobe) port1.read_index = port2.read_index = 0;
}
