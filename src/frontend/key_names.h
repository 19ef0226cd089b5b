#pragma once

// The names under which keys, joysticks and joystick controls are written in "input.cfg" and shown in the
// input dialogs. Keys are Windows virtual-key codes on every platform.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The virtual keys that the front end acts on itself.
namespace vk {
inline constexpr uint16_t RETURN = 0x0D, SHIFT = 0x10, CONTROL = 0x11, ESCAPE = 0x1B;
inline constexpr uint16_t LEFT = 0x25, UP = 0x26, RIGHT = 0x27, DOWN = 0x28;
inline constexpr uint16_t F1 = 0x70, F2 = 0x71, F3 = 0x72, F4 = 0x73, F6 = 0x75, F7 = 0x76, F8 = 0x77;
inline constexpr uint16_t F11 = 0x7A, F12 = 0x7B;
}  // namespace vk

struct InputName {
    int32_t value;
    std::string_view name;
};

using InputNames = std::span<const InputName>;

// "NULL" (255), then "JOYSTICKID1".."JOYSTICKID15" for the ids 0..14.
extern const InputNames input_joystick_ids;

// "NULL" (0), the axis halves "JA0MIN" (1) .. "JA9PLS" (20), the buttons "JB0" (0x400) .. "JB31".
extern const InputNames input_joystick_controls;

// The name of the first row holding `value`; row 0's name when none does.
[[nodiscard]] std::string_view input_code_to_name(int32_t value, InputNames table);

// The value of the row named `name`; 0 when none is.
[[nodiscard]] int32_t input_name_to_code(std::string_view name, InputNames table);

// Every key code has a name of its own, without blanks, that input_key_code_from_name turns back into it.
// 0 is "NULL".
[[nodiscard]] std::string input_key_name_from_code(int32_t code);

// Also reads a single character as the key that types it on a US keyboard. 0 for a name of no key.
[[nodiscard]] int32_t input_key_code_from_name(std::string_view name);
