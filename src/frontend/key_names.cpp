/*
 * Translates between numeric input codes and their written names by linear search through constant
 * tables. Joystick ids and controls go through one generic pair of functions that take the table
 * as an argument. Keys have their own pair, which tries several tables in turn and then falls back
 * on a name built from the code. The two key functions have to stay in step, since a name made by
 * one is read back by the other.
 */
#include "frontend/key_names.h"

#include <array>
#include <cstdio>

namespace {

// clang-format off
constexpr InputName special_keys[] = {
    {0, "NULL"}, {32, "Spacebar"}, {45, "Insert"}, {46, "Delete"}, {36, "Home"}, {35, "End"},
    {33, "PgUp"}, {34, "PgDown"}, {38, "Up"}, {40, "Down"}, {37, "Left"}, {39, "Right"},
    {96, "NumPad0"}, {97, "NumPad1"}, {98, "NumPad2"}, {99, "NumPad3"}, {100, "NumPad4"},
    {101, "NumPad5"}, {102, "NumPad6"}, {103, "NumPad7"}, {104, "NumPad8"}, {105, "NumPad9"},
    {106, "Multiply"}, {107, "Add"}, {108, "Separator"}, {109, "Subtract"}, {110, "Decimal"},
    {111, "Divide"}};

// The other keys that type no character. The files drop every blank, so no name holds one.
constexpr InputName named_keys[] = {
    {0x08, "Backspace"}, {0x09, "Tab"}, {0x0C, "Clear"}, {0x0D, "Enter"}, {0x10, "Shift"},
    {0x11, "Ctrl"}, {0x12, "Alt"}, {0x13, "Pause"}, {0x14, "CapsLock"}, {0x1B, "Esc"},
    {0x2C, "PrintScreen"}, {0x2F, "Help"}, {0x5B, "LeftWindows"}, {0x5C, "RightWindows"},
    {0x5D, "Applications"}, {0x5F, "Sleep"},
    {0x70, "F1"}, {0x71, "F2"}, {0x72, "F3"}, {0x73, "F4"}, {0x74, "F5"}, {0x75, "F6"},
    {0x76, "F7"}, {0x77, "F8"}, {0x78, "F9"}, {0x79, "F10"}, {0x7A, "F11"}, {0x7B, "F12"},
    {0x7C, "F13"}, {0x7D, "F14"}, {0x7E, "F15"}, {0x7F, "F16"}, {0x80, "F17"}, {0x81, "F18"},
    {0x82, "F19"}, {0x83, "F20"}, {0x84, "F21"}, {0x85, "F22"}, {0x86, "F23"}, {0x87, "F24"},
    {0x90, "NumLock"}, {0x91, "ScrollLock"}, {0xA0, "LeftShift"}, {0xA1, "RightShift"},
    {0xA2, "LeftCtrl"}, {0xA3, "RightCtrl"}, {0xA4, "LeftAlt"}, {0xA5, "RightAlt"}};

// The punctuation keys of a US keyboard, unshifted and shifted. Letters and digits are their own codes.
constexpr InputName punctuation_keys[] = {
    {0xBA, ";"}, {0xBB, "="}, {0xBC, ","}, {0xBD, "-"}, {0xBE, "."}, {0xBF, "/"}, {0xC0, "`"},
    {0xDB, "["}, {0xDC, "\\"}, {0xDD, "]"}, {0xDE, "'"},
    {0xBA, ":"}, {0xBB, "+"}, {0xBC, "<"}, {0xBD, "_"}, {0xBE, ">"}, {0xBF, "?"}, {0xC0, "~"},
    {0xDB, "{"}, {0xDC, "|"}, {0xDD, "}"}, {0xDE, "\""},
    {'1', "!"}, {'2', "@"}, {'3', "#"}, {'4', "$"}, {'5', "%"}, {'6', "^"}, {'7', "&"}, {'8', "*"},
    {'9', "("}, {'0', ")"}};

// Row 0 doubles as the answer for an id that no row holds, so "NULL" has to stay first.
constexpr InputName joystick_ids[] = {
    {255, "NULL"}, {0, "JOYSTICKID1"}, {1, "JOYSTICKID2"}, {2, "JOYSTICKID3"}, {3, "JOYSTICKID4"},
    {4, "JOYSTICKID5"}, {5, "JOYSTICKID6"}, {6, "JOYSTICKID7"}, {7, "JOYSTICKID8"},
    {8, "JOYSTICKID9"}, {9, "JOYSTICKID10"}, {10, "JOYSTICKID11"}, {11, "JOYSTICKID12"},
    {12, "JOYSTICKID13"}, {13, "JOYSTICKID14"}, {14, "JOYSTICKID15"}};

// Axis n's low half is 2n + 1, its high half 2n + 2; button b is 0x400 + b.
constexpr InputName joystick_controls[] = {
    {0, "NULL"},
    {1, "JA0MIN"}, {2, "JA0PLS"}, {3, "JA1MIN"}, {4, "JA1PLS"}, {5, "JA2MIN"}, {6, "JA2PLS"},
    {7, "JA3MIN"}, {8, "JA3PLS"}, {9, "JA4MIN"}, {10, "JA4PLS"}, {11, "JA5MIN"}, {12, "JA5PLS"},
    {13, "JA6MIN"}, {14, "JA6PLS"}, {15, "JA7MIN"}, {16, "JA7PLS"}, {17, "JA8MIN"}, {18, "JA8PLS"},
    {19, "JA9MIN"}, {20, "JA9PLS"},
    {0x400, "JB0"}, {0x401, "JB1"}, {0x402, "JB2"}, {0x403, "JB3"}, {0x404, "JB4"}, {0x405, "JB5"},
    {0x406, "JB6"}, {0x407, "JB7"}, {0x408, "JB8"}, {0x409, "JB9"}, {0x40A, "JB10"},
    {0x40B, "JB11"}, {0x40C, "JB12"}, {0x40D, "JB13"}, {0x40E, "JB14"}, {0x40F, "JB15"},
    {0x410, "JB16"}, {0x411, "JB17"}, {0x412, "JB18"}, {0x413, "JB19"}, {0x414, "JB20"},
    {0x415, "JB21"}, {0x416, "JB22"}, {0x417, "JB23"}, {0x418, "JB24"}, {0x419, "JB25"},
    {0x41A, "JB26"}, {0x41B, "JB27"}, {0x41C, "JB28"}, {0x41D, "JB29"}, {0x41E, "JB30"},
    {0x41F, "JB31"}};
// clang-format on

// A key that has no name of its own is written as "Key" and its code in two hex digits.
constexpr std::string_view NUMBERED_KEY = "Key";
// Also the largest code that two hex digits can hold, which the numbered names depend on.
constexpr int32_t LAST_KEY_CODE = 0xFF;

// The first match wins, so the order of rows decides the name of a value listed twice: 0xBA is
// found as ";" and not as ":".
const InputName* find_value(int32_t value, InputNames table) {
    for (const InputName& row : table) {
        if (row.value == value) return &row;
    }
    return nullptr;
}

// The match is exact, upper and lower case included. The pointer refers to the table itself and is
// null when no row fits.
const InputName* find_name(std::string_view name, InputNames table) {
    for (const InputName& row : table) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

// These codes equal the ASCII characters, which lets the callers use a code as a character and the
// reverse.
bool is_letter_or_digit_key(int32_t code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
}

// Takes capitals only, as "%02X" writes them; -1 marks any other character.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "Key1F" gives 1 * 16 + 15 = 31. A wrong length, another prefix or a bad digit gives 0, the code
// of "NULL".
int32_t numbered_key_code(std::string_view name) {
    if (name.size() != NUMBERED_KEY.size() + 2 || !name.starts_with(NUMBERED_KEY)) return 0;
    const int high = hex_digit(name[NUMBERED_KEY.size()]);
    const int low = hex_digit(name[NUMBERED_KEY.size() + 1]);
    return high < 0 || low < 0 ? 0 : high * 16 + low;
}

// Small letters are folded first, so "a" and "A" both give 65. Both characters of a punctuation
// key lead to the same code: "=" and "+" give 0xBB. A character found nowhere gives 0.
int32_t character_key_code(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (is_letter_or_digit_key(c)) return c;
    const InputName* row = find_name(std::string_view(&c, 1), punctuation_keys);
    return row ? row->value : 0;
}

}  // namespace

const InputNames input_joystick_ids = joystick_ids;
const InputNames input_joystick_controls = joystick_controls;

// The table must not be empty, because its first row is read when nothing matches.
std::string_view input_code_to_name(int32_t value, InputNames table) {
    const InputName* row = find_value(value, table);
    return row ? row->name : table[0].name;
}

// In input_joystick_ids 0 is also the value of "JOYSTICKID1", so the result alone does not tell
// whether the name was found.
int32_t input_name_to_code(std::string_view name, InputNames table) {
    const InputName* row = find_name(name, table);
    return row ? row->value : 0;
}

std::string input_key_name_from_code(int32_t code) {
    // Codes outside one byte become "NULL", which also keeps the built name at exactly two digits.
    if (code < 0 || code > LAST_KEY_CODE) return std::string(special_keys[0].name);
    for (const InputNames table : {InputNames(special_keys), InputNames(named_keys)}) {
        if (const InputName* row = find_value(code, table)) return std::string(row->name);
    }
    // Has to come before the punctuation search, whose rows for the digits hold shifted
    // characters: key '1' would otherwise be named "!".
    if (is_letter_or_digit_key(code)) return std::string(1, static_cast<char>(code));
    // The unshifted characters come first in the table.
    if (const InputName* row = find_value(code, punctuation_keys)) return std::string(row->name);
    // Holds the three letters, two digits and the closing zero. Code 0x07, which no table lists,
    // becomes "Key07".
    std::array<char, 8> name{};
    std::snprintf(name.data(), name.size(), "%.*s%02X", static_cast<int>(NUMBERED_KEY.size()),
                  NUMBERED_KEY.data(), static_cast<unsigned>(code));
    return name.data();
}

// Undoes input_key_name_from_code: "Enter" is found in a table, "=" goes through the character
// lookup and "Key07" through the numbered form. Table names must match in case; a single letter
// need not.
int32_t input_key_code_from_name(std::string_view name) {
    for (const InputNames table : {InputNames(special_keys), InputNames(named_keys)}) {
        if (const InputName* row = find_name(name, table)) return row->value;
    }
    // An empty name passes this test by and gets 0 from the length check of the numbered form.
    if (name.size() == 1) return character_key_code(name[0]);
    return numbered_key_code(name);
}
