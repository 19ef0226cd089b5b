/*
 * Checks that key codes and joystick codes turn into names and back again without loss. One
 * direction is tested against the other over whole ranges of codes, then fixed pairs pin down
 * single names, so that an error shared by both directions still shows. A code without a name
 * gives NULL, and a name that is not known gives 0.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frontend/key_names.h"

namespace {

TEST(KeyNames, EveryKeyHasANameThatReadsBackAsIt) {
    std::set<std::string> names;
    // Starts at 1 because code 0 is the one that reads as NULL, checked after the loop.
    for (int32_t code = 1; code <= 0xFF; ++code) {
        const std::string name = input_key_name_from_code(code);
        // The settings reader drops blanks inside a value, so a name holding one would not be
        // found again.
        EXPECT_EQ(name.find_first_of(" \t"), std::string::npos) << name;
        // insert() reports false in second when the name is already there, which would make two
        // codes read back as one.
        EXPECT_TRUE(names.insert(name).second) << name << " names two keys";
        EXPECT_EQ(input_key_code_from_name(name), code) << name;
    }
    EXPECT_EQ(input_key_name_from_code(0), "NULL");
}

TEST(KeyNames, Names) {
    // A code with no name of its own gets Key and its two hex digits, as 0xE2 gives KeyE2. The -1
    // stands for codes below the range.
    const std::pair<int32_t, const char*> cases[] = {
        {0x0D, "Enter"}, {0x09, "Tab"},      {0x74, "F5"},    {0x87, "F24"},     {'A', "A"},
        {'7', "7"},      {0x20, "Spacebar"}, {0x21, "PgUp"},  {0x60, "NumPad0"}, {0x6F, "Divide"},
        {0xBA, ";"},     {0xDE, "'"},        {0xE2, "KeyE2"}, {0x1B, "Esc"},     {-1, "NULL"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(input_key_name_from_code(code), name) << code;
}

// Besides the names written, a character reads as the key that types it on a US keyboard.
TEST(KeyNames, CodesOfNames) {
    // Single letters read in either case, but longer names must match exactly: Enter gives 0x0D
    // and enter gives 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"s", 'S'},  {":", 0xBA},     {"?", 0xBF},  {"!", '1'},       {")", '0'},
        {"NULL", 0}, {"Enter", 0x0D}, {"enter", 0}, {"Escape", 0},    {"Key5d", 0},
        {"Key1", 0}, {"", 0},         {"\x80", 0},  {"NumPad9", 105}, {"Separator", 108},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(input_key_code_from_name(name), code) << name;
}

TEST(JoystickNames, Controls) {
    for (int32_t axis = 0; axis <= 9; ++axis) {
        const std::string digit = std::to_string(axis);
        // An axis takes two codes in a row, MIN on the odd one and PLS on the even one, so axis 3
        // has 7 and 8.
        EXPECT_EQ(input_code_to_name(2 * axis + 1, input_joystick_controls), "JA" + digit + "MIN");
        EXPECT_EQ(input_name_to_code("JA" + digit + "PLS", input_joystick_controls), 2 * axis + 2);
    }
    for (int32_t button = 0; button < 32; ++button) {
        const std::string name = "JB" + std::to_string(button);
        EXPECT_EQ(input_code_to_name(0x400 + button, input_joystick_controls), name);
        EXPECT_EQ(input_name_to_code(name, input_joystick_controls), 0x400 + button);
    }
    // One entry more than the 20 axis directions and 32 buttons checked above.
    EXPECT_EQ(input_joystick_controls.size(), 53U);
    // These sit on the edges: 21 follows axis 9's last code, 20, while 0x3FF and 0x420 enclose the
    // buttons.
    for (const int32_t unknown : {0, 21, 0x3FF, 0x420}) {
        EXPECT_EQ(input_code_to_name(unknown, input_joystick_controls), "NULL") << unknown;
    }
    EXPECT_EQ(input_name_to_code("jb1", input_joystick_controls), 0);
}

TEST(JoystickNames, Ids) {
    for (int32_t id = 0; id < 15; ++id) {
        const std::string name = "JOYSTICKID" + std::to_string(id + 1);
        EXPECT_EQ(input_code_to_name(id, input_joystick_ids), name);
        EXPECT_EQ(input_name_to_code(name, input_joystick_ids), id);
    }
    EXPECT_EQ(input_code_to_name(255, input_joystick_ids), "NULL");
    EXPECT_EQ(input_code_to_name(15, input_joystick_ids), "NULL");
    EXPECT_EQ(input_name_to_code("NULL", input_joystick_ids), 255);
    // An unknown name gives 0, which here is the code of JOYSTICKID1 and not the 255 of NULL.
    EXPECT_EQ(input_name_to_code("JOYSTICKID16", input_joystick_ids), 0);
}

}  // namespace
