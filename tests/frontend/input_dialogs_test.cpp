/*
 * Drives the input configuration dialog and the setup dialog of each port with queued notices and
 * keys, then checks what reaches the ports and the settings file. A test hands its steps to
 * configure, which opens the dialog from the menu and pumps; the next step runs when the front end
 * has nothing left to handle, so what one step posts is checked in the next. A binding travels
 * from the setup dialog to input_port1_copy or input_port2_copy on the setup's OK, and from there
 * to the port and input.cfg on the configuration's OK. Joystick tests also change the readings
 * that an open capture looks at.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/commands.h"
#include "frontend/desk_fixture.h"
#include "frontend/input_dialogs.h"
#include "frontend/joysticks.h"
#include "frontend/key_names.h"

namespace {

constexpr uint16_t OK = 1;
constexpr uint16_t CANCEL = 2;
constexpr uint16_t PORT1_LIST = 100, PORT1_SETUP = 101, PORT2_LIST = 102, PORT2_SETUP = 103;
// Ten pad buttons fill each range exactly: keys take 200 to 209, joystick controls 210 to 219, and
// the list follows at 220. PAD_UP, at index 4, is therefore 204 and 214.
constexpr uint16_t KEY_BUTTON = 200;      // + PadButton
constexpr uint16_t CONTROL_BUTTON = 210;  // + PadButton
constexpr uint16_t JOYSTICK_LIST = 220;

constexpr JoystickReading AT_REST = {
    {JOYSTICK_CENTRE, JOYSTICK_CENTRE, JOYSTICK_CENTRE, JOYSTICK_CENTRE, JOYSTICK_CENTRE, JOYSTICK_CENTRE},
    0};

// Accepts whichever of the in-use texts is shown, so the tests do not depend on which one a
// refusal picks.
bool refused(const std::string& text) {
    return std::find(input_in_use_texts.begin(), input_in_use_texts.end(), text) != input_in_use_texts.end();
}

// Steps look their dialogs up by title each time, since a number found in one step is not carried
// to the next. A lookup gives 0 once the dialog is closed, which is how the tests see that it has
// gone.
class InputDialogs : public DeskTest {
protected:
    // "Input Configuration", from the menu, with `steps` taken whenever it waits for the user.
    void configure(std::deque<std::function<void()>> steps) {
        // The command is only queued here; the pump opens the dialog, and the steps run while it
        // is open. The last step has to close it, or the pump finds no step left and fails the
        // test.
        headless.command(800);
        pump(std::move(steps));
        EXPECT_EQ(config(), 0) << "the dialog is still open";
        EXPECT_FALSE(machine_paused);
    }

    static DeskDialog config() { return dialog_number("Input Configuration"); }
    static DeskDialog setup(int port) {
        return dialog_number("Controller " + std::to_string(port) + " setup");
    }

    static void click(DeskDialog dialog, uint16_t control) {
        headless.control(control, NOTICE_CLICKED, 0, dialog);
    }
    static void choose(DeskDialog dialog, uint16_t list, int item) {
        headless.control(list, NOTICE_SELECTION_CHANGED, item, dialog);
    }
    // Sends the key going down and no release; a capture needs no more than that.
    static void key_in(DeskDialog dialog, uint16_t code) { key(code, true, dialog); }

    static std::string text(DeskDialog dialog, uint16_t control) {
        return headless.dialogs.at(dialog).texts.at(control);
    }

    // An empty file counts as no file.
    [[nodiscard]] bool input_file_exists() const { return !read_file(in_folder("input.cfg")).empty(); }
};

TEST_F(InputDialogs, ShowTheDevicesAndBindings) {
    // Only a standard pad has buttons to bind, so a Zapper here should leave port 2's setup button
    // disabled.
    port2.device = PORT_ZAPPER;
    // Axis n has code 2n + 1 for its low half and 2n + 2 for its high half, so 3 is the low half
    // of axis 1, shown as JA1MIN.
    port1.joystick_codes[PAD_B] = 3;
    configure({[] {
                   const DeskDialog dialog = config();
                   ASSERT_NE(dialog, 0);
                   EXPECT_TRUE(machine_paused);
                   const HeadlessDialog& shown = headless.dialogs.at(dialog);
                   EXPECT_EQ(shown.items.at(PORT1_LIST),
                             (std::vector<std::string>{"Disabled", "Standard Pad", "Zapper"}));
                   // The rows stand in the order of the device values, so a selected row compares
                   // directly with a device constant.
                   EXPECT_EQ(shown.selected.at(PORT1_LIST), PORT_STANDARD_PAD);
                   EXPECT_EQ(shown.selected.at(PORT2_LIST), PORT_ZAPPER);
                   EXPECT_TRUE(shown.enabled.at(PORT1_SETUP));
                   EXPECT_FALSE(shown.enabled.at(PORT2_SETUP));
                   click(dialog, PORT1_SETUP);
               },
               [] {
                   const DeskDialog dialog = setup(1);
                   ASSERT_NE(dialog, 0);
                   EXPECT_EQ(headless.dialogs.at(dialog).owner, config());
                   EXPECT_FALSE(headless.dialogs.at(dialog).modal);
                   EXPECT_EQ(text(dialog, KEY_BUTTON + PAD_A), "S");
                   EXPECT_EQ(text(dialog, KEY_BUTTON + PAD_UP), "Up");
                   EXPECT_EQ(text(dialog, CONTROL_BUTTON + PAD_A), "NULL");
                   EXPECT_EQ(text(dialog, CONTROL_BUTTON + PAD_B), "JA1MIN");
                   // No joystick yet: the list shows the first.
                   EXPECT_EQ(headless.dialogs.at(dialog).items.at(JOYSTICK_LIST).size(), 4U);
                   EXPECT_EQ(headless.dialogs.at(dialog).selected.at(JOYSTICK_LIST), 0);
                   // The setup is not modal, so its owner still takes clicks; this cancels the
                   // owner while the setup is open.
                   click(config(), CANCEL);
               }});
    EXPECT_EQ(setup(1), 0) << "the setup closes with its owner";
}

// Capture: a key already on another button of either port is refused, the same button of the other port
// may share it, and Esc erases.
TEST_F(InputDialogs, CaptureKeysAndConfirm) {
    configure({[] { click(config(), PORT1_SETUP); },
               [] {
                   const DeskDialog dialog = setup(1);
                   click(dialog, KEY_BUTTON + PAD_B);
                   click(dialog, KEY_BUTTON + PAD_SELECT);  // only gives the focus back
               },
               [] {
                   const DeskDialog dialog = setup(1);
                   EXPECT_EQ(text(dialog, KEY_BUTTON + PAD_B), "press a key");
                   EXPECT_EQ(text(dialog, KEY_BUTTON + PAD_SELECT), "Z");
                   EXPECT_EQ(headless.dialogs.at(dialog).focus, KEY_BUTTON + PAD_B);
                   key_in(dialog, 'S');  // port 1's A
               },
               [] {
                   const DeskDialog dialog = setup(1);
                   EXPECT_TRUE(refused(text(dialog, KEY_BUTTON + PAD_B))) << text(dialog, KEY_BUTTON + PAD_B);
                   // A refusal leaves the capture open, so this key goes to the same button
                   // without another click.
                   key_in(dialog, 'K');  // port 2's A
               },
               [] {
                   const DeskDialog dialog = setup(1);
                   EXPECT_TRUE(refused(text(dialog, KEY_BUTTON + PAD_B)));
                   // Port 2 has J on B as well, and the same button on both ports may share a key,
                   // so this one ends the capture.
                   key_in(dialog, 'J');  // port 2's B
               },
               [] {
                   const DeskDialog dialog = setup(1);
                   EXPECT_EQ(text(dialog, KEY_BUTTON + PAD_B), "J");
                   click(dialog, KEY_BUTTON + PAD_A);
                   // A button's present key is no conflict with itself; pressing it again keeps
                   // the binding.
                   key_in(dialog, 'S');  // its own key
                   click(dialog, KEY_BUTTON + PAD_SELECT);
                   key_in(dialog, vk::ESCAPE);
                   click(dialog, KEY_BUTTON + PAD_START);
                   // During a capture Enter is a key like any other: it is bound to START and does
                   // not confirm the dialog.
                   key_in(dialog, vk::RETURN);
               },
               [] {
                   const DeskDialog dialog = setup(1);
                   EXPECT_EQ(text(dialog, KEY_BUTTON + PAD_A), "S");
                   EXPECT_EQ(text(dialog, KEY_BUTTON + PAD_SELECT), "NULL");
                   EXPECT_EQ(text(dialog, KEY_BUTTON + PAD_START), input_key_name_from_code(vk::RETURN));
                   EXPECT_EQ(input_port1_copy.controller.keyboard_codes, PORT1_KEYS) << "not before OK";
                   // The order matters: the setup's OK fills the copy, and the configuration's OK
                   // then takes the copy to the port.
                   click(dialog, OK);
                   click(config(), OK);
               }});
    // The order is A, B, SELECT, START, then the directions; the 0 is SELECT, erased with Esc.
    const PadBindings expected = {'S', 'J', 0, vk::RETURN, vk::UP, vk::DOWN, vk::LEFT, vk::RIGHT, 'W', 'Q'};
    EXPECT_EQ(port1.keyboard_codes, expected);
    EXPECT_EQ(port2.keyboard_codes, PORT2_KEYS);

    // What was written is what a restart finds.
    ASSERT_TRUE(input_file_exists());
    // Cleared first, so that the bindings can only come back from the file.
    port1.keyboard_codes = {};
    settings_load_input_file();
    EXPECT_EQ(port1.keyboard_codes, expected);
}

// Cancelling has to drop both kinds of change: a device picked in the configuration itself, and a
// binding that port 2's setup has already confirmed into the copy.
TEST_F(InputDialogs, CancelLeavesEverythingAsItWas) {
    port1.turbo_a = {1, 3, 2};
    configure({[] { choose(config(), PORT1_LIST, PORT_DISABLED); },
               [] {
                   EXPECT_FALSE(headless.dialogs.at(config()).enabled.at(PORT1_SETUP));
                   click(config(), PORT2_SETUP);
               },
               [] {
                   click(setup(2), KEY_BUTTON + PAD_A);
                   key_in(setup(2), 'T');
                   click(setup(2), OK);
               },
               [] {
                   EXPECT_EQ(input_port2_copy.controller.keyboard_codes[PAD_A], 'T');
                   // Closes the window itself instead of clicking Cancel; it must discard the
                   // changes in the same way.
                   headless.control(0, NOTICE_DIALOG_CLOSED, 0, config());
               }});
    EXPECT_EQ(port1.device, PORT_STANDARD_PAD);
    EXPECT_EQ(port2.keyboard_codes, PORT2_KEYS);
    // Turbo is cleared only when a changed device is confirmed, so picking Disabled and then
    // cancelling leaves it running.
    EXPECT_EQ(port1.turbo_a.active, 1);
    EXPECT_FALSE(input_file_exists());
}

// Esc and Enter close a dialog when nothing is being captured.
TEST_F(InputDialogs, EscCancelsAndEnterConfirms) {
    configure({[] { click(config(), PORT1_SETUP); },
               [] {
                   click(setup(1), KEY_BUTTON + PAD_A);
                   key_in(setup(1), 'T');
                   // The T has already ended the capture, so this Esc reaches the dialog and
                   // cancels it, and the T is lost with it.
                   key_in(setup(1), vk::ESCAPE);
               },
               [] {
                   EXPECT_EQ(setup(1), 0);
                   EXPECT_EQ(input_port1_copy.controller.keyboard_codes[PAD_A], 'S');
                   click(config(), PORT1_SETUP);
               },
               [] {
                   click(setup(1), KEY_BUTTON + PAD_A);
                   key_in(setup(1), 'T');
                   key_in(setup(1), vk::RETURN);
                   // The first Enter closes the setup and this one confirms its owner, so the T
                   // gets all the way to the port.
                   key_in(config(), vk::RETURN);
               }});
    EXPECT_EQ(port1.keyboard_codes[PAD_A], 'T');
}

// A Zapper on a port leaves no room for the Cube's drag; a changed device starts without turbo.
TEST_F(InputDialogs, ConfirmingAZapperStopsTheCube) {
    gl_output.cube = 1;
    port2.turbo_a = {1, 3, 2};
    configure({[] {
        choose(config(), PORT2_LIST, PORT_ZAPPER);
        click(config(), OK);
    }});
    EXPECT_EQ(port2.device, PORT_ZAPPER);
    EXPECT_FALSE(gl_output.cube);
    EXPECT_EQ(port2.turbo_a.active, 0);
    // A Zapper has no pad keys to handle, so the port is left without a key handler.
    EXPECT_EQ(port2_key_event, nullptr);
    EXPECT_TRUE(input_file_exists());
}

// --- Joystick capture -----------------------------------------------------------------------------------

class JoystickCapture : public InputDialogs {
protected:
    // Joysticks 0 and 2 answer, 1 and 3 do not, and 2 belongs to port 2, which leaves 0 as the one
    // port 1 can capture from. This follows the base SetUp, which empties the joysticks and sets
    // both ids to 255.
    void SetUp() override {
        InputDialogs::SetUp();
        headless.joysticks[0] = headless.joysticks[2] = AT_REST;
        port1.joystick_id = 0;
        port2.joystick_id = 2;
    }
};

TEST_F(JoystickCapture, TakesButtonsAndTheFirstFourAxes) {
    port1.joystick_codes[PAD_SELECT] = JOYSTICK_BUTTON_CODE + 5;
    configure({[] { click(config(), PORT1_SETUP); }, [] { click(setup(1), CONTROL_BUTTON + PAD_A); },
               [] {
                   EXPECT_EQ(text(setup(1), CONTROL_BUTTON + PAD_A), "press a key");
                   // U stays pushed while R moves later, so the capture must pass over it and
                   // still find R.
                   headless.joysticks[0]->axes[4] = 0;  // U is never taken
               },
               [] {},  // the capture looks
               [] {
                   EXPECT_EQ(text(setup(1), CONTROL_BUTTON + PAD_A), "press a key");
                   headless.joysticks[0]->axes[3] = 0xFFFF;  // R
               },
               [] {},  // the capture looks
               [] {
                   EXPECT_EQ(text(setup(1), CONTROL_BUTTON + PAD_A), "JA3PLS");
                   // R is still pushed from the last capture; back at rest, button 5 is the only
                   // input the next one can see.
                   headless.joysticks[0] = AT_REST;
                   headless.joysticks[0]->buttons = 1 << 5;  // taken by SELECT
                   click(setup(1), CONTROL_BUTTON + PAD_B);
               },
               [] {},  // the capture looks
               [] {
                   EXPECT_TRUE(refused(text(setup(1), CONTROL_BUTTON + PAD_B)));
                   // Button 7 is free, but the capture looks no further than button 5, so the
                   // answer is still a refusal.
                   headless.joysticks[0]->buttons = 1 << 5 | 1 << 7;  // the lowest button counts
               },
               [] {},  // the capture looks
               [] {
                   EXPECT_TRUE(refused(text(setup(1), CONTROL_BUTTON + PAD_B)));
                   headless.joysticks[0]->buttons = 1 << 7;
               },
               [] {},  // the capture looks
               [] {
                   EXPECT_EQ(text(setup(1), CONTROL_BUTTON + PAD_B), "JB7");
                   click(setup(1), CONTROL_BUTTON + PAD_SELECT);
                   key_in(setup(1), vk::ESCAPE);
               },
               [] {
                   EXPECT_EQ(text(setup(1), CONTROL_BUTTON + PAD_SELECT), "NULL");
                   click(setup(1), OK);
                   click(config(), OK);
               }});
    // R is axis 3, and its high half is 2 * 3 + 2 = 8.
    EXPECT_EQ(port1.joystick_codes[PAD_A], 8);
    EXPECT_EQ(port1.joystick_codes[PAD_B], JOYSTICK_BUTTON_CODE + 7);
    EXPECT_EQ(port1.joystick_codes[PAD_SELECT], 0);
}

// A joystick that does not answer, or that the other port uses, is grey and cannot be captured from.
TEST_F(JoystickCapture, OnlyAnUsableJoystickCanBeCaptured) {
    configure({[] { click(config(), PORT1_SETUP); },
               [] {
                   const DeskDialog dialog = setup(1);
                   std::vector<bool> grey;
                   for (int item = 0; item < 4; ++item) {
                       // The last argument draws the row as highlighted; the usable row 0 must not
                       // turn grey for it.
                       const DeskItemLook look = gui_item_look(dialog, JOYSTICK_LIST, item, item == 0);
                       EXPECT_EQ(look.text, "Device " + std::to_string(item));
                       grey.push_back(look.text_colour.red == 200);
                   }
                   EXPECT_EQ(grey, (std::vector<bool>{false, true, true, true}));
                   const DeskItemLook highlighted = gui_item_look(dialog, JOYSTICK_LIST, 0, true);
                   EXPECT_EQ(highlighted.back.blue, 255);
                   EXPECT_EQ(highlighted.back.red, 0);

                   choose(dialog, JOYSTICK_LIST, 2);  // port 2's
                   // With an unusable joystick chosen, the click starts no capture: the next step
                   // finds NULL, not the prompt.
                   click(dialog, CONTROL_BUTTON + PAD_A);
               },
               [] {
                   EXPECT_EQ(text(setup(1), CONTROL_BUTTON + PAD_A), "NULL");
                   choose(setup(1), JOYSTICK_LIST, 1);  // none there
                   click(setup(1), CONTROL_BUTTON + PAD_A);
               },
               [] {
                   EXPECT_EQ(text(setup(1), CONTROL_BUTTON + PAD_A), "NULL");
                   click(setup(1), OK);
                   click(config(), OK);
               }});
    // An unusable joystick can still be chosen and saved; only capturing from it is barred.
    EXPECT_EQ(port1.joystick_id, 1);
    EXPECT_EQ(port1.joystick_codes[PAD_A], 0);
}

// A joystick beyond the list, from the settings file, stays until the user picks another.
TEST_F(JoystickCapture, AJoystickBeyondTheListIsKept) {
    port1.joystick_id = 7;
    configure({[] { click(config(), PORT1_SETUP); },
               [] {
                   // The list has rows 0 to 3, so id 7 selects none. That differs from 255, no
                   // joystick, which shows the first row.
                   EXPECT_EQ(headless.dialogs.at(setup(1)).selected.at(JOYSTICK_LIST), -1);
                   // Confirming with no row selected must not write -1 or 0 over the id.
                   click(setup(1), OK);
                   click(config(), OK);
               }});
    EXPECT_EQ(port1.joystick_id, 7);
}

}  // namespace
